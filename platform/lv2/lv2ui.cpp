// The LV2 plug-in's panel: the VST 2 plug-in's editor, controls and pictures in an X11 window in
// the host's parent window, on a model that reaches the plug-in only through the host. Edits
// are port writes in the ports' own units (lv2ports.h), commands and notes are messages to the
// plug-in's event input; what the plug-in holds comes back as port events (the control ports)
// and as the messages of its notify port.
//
// Threads: the host calls port_event, idle and cleanup on its UI thread, the editor's own.
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "diagnostics/diagnostics.h"
#include "editor/editor.h"
#include "kits/druminit.h"
#include "lv2/lv2messages.h"
#include "lv2/lv2ports.h"
#include "params/paramtext.h"
#include "params/utilities.h"
#include "shared/tables.h"

namespace drubel::lv2 {
namespace {

constexpr int kMessageBytes = 1024;

float unit(float x) {
    if (!(x > 0.0f)) return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

const void* findFeature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    }
    return nullptr;
}

bool intOf(const LV2_Atom* atom, const MessageUrids& u, int& out) {
    if (atom == nullptr || atom->type != u.atomInt || atom->size < sizeof(int32_t)) return false;
    out = reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
    return true;
}

bool boolOf(const LV2_Atom* atom, const MessageUrids& u, bool& out) {
    if (atom == nullptr || atom->type != u.atomBool || atom->size < sizeof(int32_t)) return false;
    out = reinterpret_cast<const LV2_Atom_Bool*>(atom)->body != 0;
    return true;
}

bool floatOf(const LV2_Atom* atom, const MessageUrids& u, float& out) {
    if (atom == nullptr || atom->type != u.atomFloat || atom->size < sizeof(float)) return false;
    out = reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
    return std::isfinite(out);
}

// A string atom's text, cut to `size` bytes with the end.
void textOf(const LV2_Atom* atom, const MessageUrids& u, char* out, int size) {
    if (atom == nullptr || atom->type != u.atomString) return;
    const auto* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(atom));
    const uint32_t n = std::min<uint32_t>(atom->size, static_cast<uint32_t>(size - 1));
    std::memcpy(out, text, n);
    out[n] = '\0';
}

class PanelUi : public PanelModel {
public:
    PanelUi(LV2_URID_Map* map, LV2UI_Write_Function write, LV2UI_Controller controller,
            const LV2UI_Resize* resize, const LV2UI_Touch* touch)
        : urids(map), write(write), controller(controller), resize(resize), touch(touch) {
        lv2_atom_forge_init(&forge, map);
        for (int i = 0; i < kNumParameters; ++i) {
            const ParamDescriptor& r = parameterRecord(i);
            values[i] = normalizeParam(r.defaultValue, r);
            hostPorts[i] = NAN;
        }
    }
    ~PanelUi() override { editor.reset(); }

    bool open(void* parent, LV2UI_Widget* widget) {
        readSettingsWordOnce();  // the hover hint's bit
        editor.reset(new PanelEditor(*this));
        vst2::ERect* rect = nullptr;
        if (editor->getRect(&rect) && rect != nullptr) resizeWindow(rect->right, rect->bottom);
        if (!editor->open(parent)) return false;
        *widget = reinterpret_cast<LV2UI_Widget>(editor->getFrame()->getWindow()->nativeHandle());
        // The plug-in answers with every value, name and mark it holds.
        send([](LV2_Atom_Forge& f, const MessageUrids& u) {
            LV2_Atom_Forge_Frame o;
            lv2_atom_forge_object(&f, &o, 0, u.patchGet);
            lv2_atom_forge_pop(&f, &o);
        });
        return true;
    }

    int idle() {
        if (!editor || !editor->isOpen()) return 1;
        editor->idle();
        return editor->isOpen() ? 0 : 1;
    }

    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        if (buffer == nullptr) return;
        if (format == 0 && size == sizeof(float) && port >= kFirstParameterPort &&
            port < static_cast<uint32_t>(kNumPorts)) {
            hostValue(static_cast<int>(port) - kFirstParameterPort,
                      *static_cast<const float*>(buffer));
        } else if (port == kNotifyPort && format == urids.atomEventTransfer &&
                   size >= sizeof(LV2_Atom)) {
            const auto* atom = static_cast<const LV2_Atom*>(buffer);
            if (sizeof(LV2_Atom) + atom->size <= size) message(atom);
        }
    }

    // PanelModel.
    float getParameter(int index) override { return valid(index) ? values[index] : 0.0f; }
    void setParameterAutomated(int index, float value) override { edit(index, value); }
    void setParameter(int index, float value) override { edit(index, value); }
    void beginEdit(int index) override {
        if (!valid(index)) return;
        gesture = index;
        if (touch != nullptr) touch->touch(touch->handle, kFirstParameterPort + index, true);
    }
    void endEdit(int index) override {
        if (!valid(index)) return;
        if (touch != nullptr) touch->touch(touch->handle, kFirstParameterPort + index, false);
        gesture = -1;
    }
    void getParameterDisplay(int index, char* text) override;
    void getKitName(int kit, char* text) override {
        text[0] = '\0';
        if (kit >= 0 && kit < kPanelKits) copyName(text, kitNames[kit], kKitNameSize);
    }
    void getKitSoundName(int kit, int sound, char* text) override {
        text[0] = '\0';
        if (kit < 0 || kit >= kPanelKits || sound < 0 || sound >= kNumSounds) return;
        copyName(text, soundNames[kit][sound], kSoundNameBytes + 1);
    }
    void runCommand(PanelCommand c) override { sendCommand(static_cast<int>(c), -1, -1); }
    void loadFactorySound(int factoryKit, int factorySound) override {
        sendCommand(kLoadFactorySound, factoryKit, factorySound);
    }
    void loadSoundFromKit(int kit, int sound) override {
        sendCommand(kLoadSoundFromKit, kit, sound);
    }
    void loadFactoryKit(int factoryKit) override { sendCommand(kLoadFactoryKit, factoryKit, -1); }
    bool isSoundCompareActive() override { return soundCompare; }
    bool isKitCompareActive() override { return kitCompare; }
    bool isSoloSelectedSound() override { return solo; }
    void setSoloSelectedSound(bool on) override {
        solo = on;
        send([on](LV2_Atom_Forge& f, const MessageUrids& u) {
            LV2_Atom_Forge_Frame o;
            lv2_atom_forge_object(&f, &o, 0, u.patchSet);
            lv2_atom_forge_key(&f, u.patchProperty);
            lv2_atom_forge_urid(&f, u.solo);
            lv2_atom_forge_key(&f, u.patchValue);
            lv2_atom_forge_bool(&f, on);
            lv2_atom_forge_pop(&f, &o);
        });
    }
    int numberOfVoicesShown() override { return voiceCount; }
    bool voiceLit(int v, int& sound, int& key) override {
        if (v < 0 || v >= voiceCount || voiceStates[v] < 0) return false;
        sound = voiceStates[v] >> 16;
        key = voiceStates[v] & 0xFFFF;
        return true;
    }
    void playMidi(unsigned char status, unsigned char data1, unsigned char data2) override {
        struct {
            LV2_Atom atom;
            uint8_t bytes[3];
        } event{{3, urids.midiEvent}, {status, data1, data2}};
        write(controller, kControlPort, sizeof(LV2_Atom) + 3, urids.atomEventTransfer, &event);
    }
    bool resizeWindow(int width, int height) override {
        return resize != nullptr && resize->ui_resize(resize->handle, width, height) == 0;
    }

private:
    static bool valid(int index) { return index >= 0 && index < kNumParameters; }
    static void copyName(char* to, const char* from, int size) {
        std::memcpy(to, from, size - 1);
        to[size - 1] = '\0';
    }

    // A value the panel set: the port moves to it, and where the port already held it (the
    // plug-in changed the value itself since), the plug-in hears it as a message.
    void edit(int index, float value) {
        if (!valid(index)) return;
        const ParamDescriptor& record = parameterRecord(index);
        values[index] = unit(value);
        const float v = denormalizeParam(values[index], record);
        const bool portHolds =
            std::isnan(hostPorts[index]) || !portMoved(record, hostPorts[index], v);
        write(controller, kFirstParameterPort + index, sizeof(float), 0, &v);
        hostPorts[index] = v;
        if (portHolds) {
            send([index, v](LV2_Atom_Forge& f, const MessageUrids& u) {
                LV2_Atom_Forge_Frame o;
                lv2_atom_forge_object(&f, &o, 0, u.parameterChange);
                lv2_atom_forge_key(&f, u.parameterIndex);
                lv2_atom_forge_int(&f, index);
                lv2_atom_forge_key(&f, u.parameterValue);
                lv2_atom_forge_float(&f, v);
                lv2_atom_forge_pop(&f, &o);
            });
        }
        editor->parameterChanged(index);
    }

    // A control port's value from the host. Only a move counts, as for the plug-in, which takes
    // a port's value only when it moves; a port under the panel's own gesture keeps the panel's.
    void hostValue(int index, float v) {
        if (!std::isfinite(v)) return;
        const ParamDescriptor& record = parameterRecord(index);
        const bool moved = std::isnan(hostPorts[index]) || portMoved(record, hostPorts[index], v);
        hostPorts[index] = v;
        if (moved && index != gesture) show(index, normalizeParam(v, record));
    }

    void show(int index, float x) {
        values[index] = unit(x);
        if (editor) editor->parameterChanged(index);
    }

    void message(const LV2_Atom* atom);
    void sendCommand(int command, int kit, int sound) {
        send([=](LV2_Atom_Forge& f, const MessageUrids& u) {
            LV2_Atom_Forge_Frame o;
            lv2_atom_forge_object(&f, &o, 0, u.commandMessage);
            lv2_atom_forge_key(&f, u.command);
            lv2_atom_forge_int(&f, command);
            lv2_atom_forge_key(&f, u.kit);
            lv2_atom_forge_int(&f, kit);
            lv2_atom_forge_key(&f, u.sound);
            lv2_atom_forge_int(&f, sound);
            lv2_atom_forge_pop(&f, &o);
        });
    }
    template <class Body>
    void send(Body body) {
        lv2_atom_forge_set_buffer(&forge, buffer, sizeof(buffer));
        body(forge, urids);
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
        write(controller, kControlPort, sizeof(LV2_Atom) + atom->size, urids.atomEventTransfer,
              atom);
    }

    MessageUrids urids;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* resize;
    const LV2UI_Touch* touch;
    LV2_Atom_Forge forge;
    alignas(8) uint8_t buffer[kMessageBytes];

    // The plug-in's values as last heard (0 to 1), and the host's port values (port units; NaN
    // until the host tells one).
    float values[kNumParameters];
    float hostPorts[kNumParameters];
    int gesture = -1;  // the parameter under the panel's edit gesture
    char kitNames[kPanelKits][kKitNameSize] = {};
    char soundNames[kPanelKits][kNumSounds][kSoundNameBytes + 1] = {};
    bool soundCompare = false, kitCompare = false, solo = false;
    float sampleRate = 44100.0f;
    int voiceCount = 0;
    int32_t voiceStates[kPanelVoices] = {};
    std::unique_ptr<PanelEditor> editor;  // last: it goes first
};

void PanelUi::getParameterDisplay(int index, char* text) {
    text[0] = '\0';
    if (!valid(index)) return;
    const ParamAddress& a = paramAddress(index);
    const float v = denormalizeParam(values[index], parameterRecord(index));
    switch (a.group) {
        case kGroupSound:
            soundValueText(a.parameter, v, sampleRateTables(sampleRate), text);
            break;
        case kGroupDelay: {
            const int sync = delayParamIndex(a.slot, kDelaySync);
            delayValueText(a.parameter, v, denormalizeParam(values[sync], parameterRecord(sync)),
                           text);
            break;
        }
        default:
            globalValueText(a.parameter, v, text);
            break;
    }
}

void PanelUi::message(const LV2_Atom* atom) {
    const LV2_Atom_Object* object = urids.object(atom);
    if (object == nullptr || !editor) return;
    const LV2_URID type = object->body.otype;
    if (type == urids.parameterChange) {
        const LV2_Atom *index = nullptr, *value = nullptr;
        lv2_atom_object_get(object, urids.parameterIndex, &index, urids.parameterValue, &value, 0);
        int i = -1;
        float v = 0.0f;
        if (intOf(index, urids, i) && valid(i) && floatOf(value, urids, v)) {
            show(i, normalizeParam(v, parameterRecord(i)));
        }
    } else if (type == urids.programChange) {
        const LV2_Atom *program = nullptr, *name = nullptr;
        lv2_atom_object_get(object, urids.program, &program, urids.kitName, &name, 0);
        int p = -1;
        if (intOf(program, urids, p) && p >= 0 && p < kPanelKits) {
            textOf(name, urids, kitNames[p], kKitNameSize);
            editor->kitNamesChanged();
        }
    } else if (type == urids.kitNames) {
        const LV2_Atom *kit = nullptr, *name = nullptr, *sounds = nullptr;
        lv2_atom_object_get(object, urids.kit, &kit, urids.kitName, &name, urids.soundNames,
                            &sounds, 0);
        int k = -1;
        if (!intOf(kit, urids, k) || k < 0 || k >= kPanelKits) return;
        textOf(name, urids, kitNames[k], kKitNameSize);
        if (sounds != nullptr && sounds->type == urids.atomChunk &&
            sounds->size >= kKitSoundNamesBytes) {
            const auto* bytes = static_cast<const char*>(LV2_ATOM_BODY_CONST(sounds));
            for (int s = 0; s < kNumSounds; ++s) {
                std::memcpy(soundNames[k][s], bytes + s * kSoundNameBytes, kSoundNameBytes);
                soundNames[k][s][kSoundNameBytes] = '\0';
            }
        }
        editor->kitNamesChanged();
    } else if (type == urids.status) {
        const LV2_Atom *sound = nullptr, *kit = nullptr, *on = nullptr, *rate = nullptr;
        lv2_atom_object_get(object, urids.soundCompare, &sound, urids.kitCompare, &kit, urids.solo,
                            &on, urids.sampleRate, &rate, 0);
        boolOf(sound, urids, soundCompare);
        boolOf(kit, urids, kitCompare);
        boolOf(on, urids, solo);
        float r = 0.0f;
        if (floatOf(rate, urids, r) && r > 0.0f) sampleRate = r;
        editor->statusChanged();
    } else if (type == urids.voices) {
        const LV2_Atom* list = nullptr;
        lv2_atom_object_get(object, urids.voiceList, &list, 0);
        if (list == nullptr || list->type != urids.atomVector ||
            list->size < sizeof(LV2_Atom_Vector_Body)) {
            return;
        }
        const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(list);
        if (vector->body.child_type != urids.atomInt ||
            vector->body.child_size != sizeof(int32_t)) {
            return;
        }
        const uint32_t n = (list->size - sizeof(LV2_Atom_Vector_Body)) / sizeof(int32_t);
        voiceCount = static_cast<int>(std::min<uint32_t>(n, kPanelVoices));
        std::memcpy(voiceStates, vector + 1, voiceCount * sizeof(int32_t));
    }
}

PanelUi* self(LV2UI_Handle handle) {
    return static_cast<PanelUi*>(handle);
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (pluginUri == nullptr || std::strcmp(pluginUri, kPluginUri) != 0 || write == nullptr ||
        widget == nullptr) {
        return nullptr;
    }
    auto* map = static_cast<LV2_URID_Map*>(const_cast<void*>(findFeature(features, LV2_URID__map)));
    void* parent = const_cast<void*>(findFeature(features, LV2_UI__parent));
    if (map == nullptr || parent == nullptr) return nullptr;
    try {
        std::unique_ptr<PanelUi> ui(
            new PanelUi(map, write, controller,
                        static_cast<const LV2UI_Resize*>(findFeature(features, LV2_UI__resize)),
                        static_cast<const LV2UI_Touch*>(findFeature(features, LV2_UI__touch))));
        if (!ui->open(parent, widget)) return nullptr;
        return ui.release();
    } catch (...) {
        return nullptr;
    }
}

void cleanup(LV2UI_Handle handle) {
    try {
        delete self(handle);
    } catch (...) {}
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
    try {
        self(handle)->portEvent(port, size, format, buffer);
    } catch (...) {}
}

int idle(LV2UI_Handle handle) {
    try {
        return self(handle)->idle();
    } catch (...) {
        return 1;
    }
}

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) {
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace
}  // namespace drubel::lv2

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &drubel::lv2::kDescriptor : nullptr;
}
