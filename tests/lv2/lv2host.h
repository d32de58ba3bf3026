// A small LV2 host for tests: loads the built bundle with lilv and drives one instance through
// its ports, its event input, its presets and its State extension, as hosts do.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2/lv2ports.h"
#include "temphome.h"

namespace drubel::test {

// The bundle and its presets, loaded by lilv. Each world loads a copy of the bundle of its own,
// so that each instance runs in a plug-in library loaded afresh, as in a new host process: the
// library stays loaded once loaded, and its noise generators' seeds run on from instance to
// instance.
class Lv2World {
public:
    Lv2World() {
        static int copies = 0;
        const std::filesystem::path folder =
            std::filesystem::path(TempHome::folder()) / ("lv2-" + std::to_string(++copies));
        std::filesystem::create_directories(folder);
        std::filesystem::copy(DRUBEL_LV2_BUNDLE, folder / "drubel.lv2");
        world = lilv_world_new();
        lilv_world_load_specifications(world);
        lilv_world_load_plugin_classes(world);
        const std::string path = (folder / "drubel.lv2").string() + "/";
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, path.c_str());
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, lv2::kPluginUri);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        if (plugin != nullptr) findPresets();
    }
    ~Lv2World() {
        for (auto& p : presets) lilv_node_free(p.second);
        lilv_world_free(world);
    }
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    // The factory presets by label.
    std::map<std::string, LilvNode*> presets;

    LV2_URID map(const char* uri) {
        auto found = ids.find(uri);
        if (found != ids.end()) return found->second;
        uris.push_back(uri);
        return ids[uri] = static_cast<LV2_URID>(uris.size());
    }
    const char* unmap(LV2_URID id) {
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature{this, [](LV2_URID_Map_Handle h, const char* uri) {
                                return static_cast<Lv2World*>(h)->map(uri);
                            }};
    LV2_URID_Unmap unmapFeature{this, [](LV2_URID_Unmap_Handle h, LV2_URID id) {
                                    return static_cast<Lv2World*>(h)->unmap(id);
                                }};

private:
    void findPresets() {
        LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
        LilvNode* label = lilv_new_uri(world, LILV_NS_RDFS "label");
        LilvNodes* related = lilv_plugin_get_related(plugin, presetClass);
        LILV_FOREACH(nodes, i, related) {
            const LilvNode* preset = lilv_nodes_get(related, i);
            lilv_world_load_resource(world, preset);
            LilvNodes* labels = lilv_world_find_nodes(world, preset, label, nullptr);
            if (labels != nullptr && lilv_nodes_size(labels) > 0) {
                presets[lilv_node_as_string(lilv_nodes_get_first(labels))] =
                    lilv_node_duplicate(preset);
            }
            lilv_nodes_free(labels);
        }
        lilv_nodes_free(related);
        lilv_node_free(label);
        lilv_node_free(presetClass);
    }

    std::vector<std::string> uris;
    std::map<std::string, LV2_URID> ids;
};

class Lv2Host {
public:
    static constexpr int kOutputs = 8;
    static constexpr uint32_t kEventBytes = 1 << 16;

    explicit Lv2Host(double rate = 44100.0, int32_t maxBlock = 256)
        : owned(std::make_unique<Lv2World>()), w(*owned) {
        blockBound = maxBlock;
        options[0] = {
            LV2_OPTIONS_INSTANCE, 0,          w.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
            w.map(LV2_ATOM__Int), &blockBound};
        options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        mapF = {LV2_URID__map, &w.mapFeature};
        unmapF = {LV2_URID__unmap, &w.unmapFeature};
        optionsF = {LV2_OPTIONS__options, options};
        boundedF = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        features = {&mapF, &unmapF, &optionsF, &boundedF, nullptr};
        if (w.plugin == nullptr) return;
        instance = lilv_plugin_instantiate(w.plugin, rate, features.data());
        if (instance == nullptr) return;
        std::vector<float> defaults(lv2::kNumPorts);
        lilv_plugin_get_port_ranges_float(w.plugin, nullptr, nullptr, defaults.data());
        for (int i = 0; i < kNumParameters; ++i) {
            ports[i] = defaults[lv2::kFirstParameterPort + i];
        }
        for (int o = 0; o < kOutputs; ++o) {
            outputs[o].assign(maxBlock, 0.0f);
            lilv_instance_connect_port(instance, o, outputs[o].data());
        }
        lilv_instance_connect_port(instance, lv2::kControlPort, control.data());
        lilv_instance_connect_port(instance, lv2::kNotifyPort, notify.data());
        for (int i = 0; i < kNumParameters; ++i) {
            lilv_instance_connect_port(instance, lv2::kFirstParameterPort + i, &ports[i]);
        }
        lilv_instance_activate(instance);
    }
    ~Lv2Host() {
        if (instance != nullptr) {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
    }
    Lv2Host(const Lv2Host&) = delete;
    Lv2Host& operator=(const Lv2Host&) = delete;

    // Events for the next block: MIDI, a transport position, a kit name.
    void midi(uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
        Pending e{frame, {}};
        e.bytes.resize(sizeof(LV2_Atom) + 3);
        LV2_Atom atom{3, w.map(LV2_MIDI__MidiEvent)};
        std::memcpy(e.bytes.data(), &atom, sizeof(atom));
        const uint8_t data[3] = {status, data1, data2};
        std::memcpy(e.bytes.data() + sizeof(atom), data, 3);
        pending.push_back(std::move(e));
    }
    // A transport position at bar 0, or, with `beat` given, at that beat of the song.
    void position(uint32_t frame, float bpm, float speed, double beat = -1.0) {
        pending.push_back({frame, forgeAtom([&](LV2_Atom_Forge& f) {
                               LV2_Atom_Forge_Frame o;
                               lv2_atom_forge_object(&f, &o, 0, w.map(LV2_TIME__Position));
                               lv2_atom_forge_key(&f, w.map(LV2_TIME__beatsPerMinute));
                               lv2_atom_forge_float(&f, bpm);
                               lv2_atom_forge_key(&f, w.map(LV2_TIME__speed));
                               lv2_atom_forge_float(&f, speed);
                               if (beat >= 0.0) {
                                   lv2_atom_forge_key(&f, w.map(LV2_TIME__beat));
                                   lv2_atom_forge_double(&f, beat);
                               } else {
                                   lv2_atom_forge_key(&f, w.map(LV2_TIME__bar));
                                   lv2_atom_forge_long(&f, 0);
                                   lv2_atom_forge_key(&f, w.map(LV2_TIME__barBeat));
                                   lv2_atom_forge_float(&f, 0.0f);
                               }
                               lv2_atom_forge_key(&f, w.map(LV2_TIME__beatUnit));
                               lv2_atom_forge_int(&f, 4);
                               lv2_atom_forge_key(&f, w.map(LV2_TIME__beatsPerBar));
                               lv2_atom_forge_float(&f, 4.0f);
                               lv2_atom_forge_pop(&f, &o);
                           })});
    }
    // Any event, as a panel's write to the event input brings it: the atom's header and body.
    void event(uint32_t frame, const LV2_Atom* atom) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(atom);
        pending.push_back(
            {frame, std::vector<uint8_t>(bytes, bytes + sizeof(LV2_Atom) + atom->size)});
    }
    // A command of the panel's menus (a PanelCommand or an lv2::Lv2Command).
    void command(int which, int kit = -1, int sound = -1) {
        pending.push_back({0, forgeAtom([&](LV2_Atom_Forge& f) {
                               LV2_Atom_Forge_Frame o;
                               lv2_atom_forge_object(&f, &o, 0, w.map(lv2::kCommandMessage));
                               lv2_atom_forge_key(&f, w.map(lv2::kCommand));
                               lv2_atom_forge_int(&f, which);
                               lv2_atom_forge_key(&f, w.map(lv2::kKit));
                               lv2_atom_forge_int(&f, kit);
                               lv2_atom_forge_key(&f, w.map(lv2::kSound));
                               lv2_atom_forge_int(&f, sound);
                               lv2_atom_forge_pop(&f, &o);
                           })});
    }
    // A parameter set through the event input, in port units.
    void parameterChange(int index, float value) {
        pending.push_back({0, forgeAtom([&](LV2_Atom_Forge& f) {
                               LV2_Atom_Forge_Frame o;
                               lv2_atom_forge_object(&f, &o, 0, w.map(lv2::kParameterChange));
                               lv2_atom_forge_key(&f, w.map(lv2::kParameterIndex));
                               lv2_atom_forge_int(&f, index);
                               lv2_atom_forge_key(&f, w.map(lv2::kParameterValue));
                               lv2_atom_forge_float(&f, value);
                               lv2_atom_forge_pop(&f, &o);
                           })});
    }
    // The latest notify message of this object type since the test cleared them, or null; and
    // one of its properties.
    const LV2_Atom_Object* lastMessage(const char* type) {
        for (auto it = notifyAtoms.rbegin(); it != notifyAtoms.rend(); ++it) {
            const auto* o = reinterpret_cast<const LV2_Atom_Object*>(it->data());
            if (o->atom.type == w.map(LV2_ATOM__Object) && o->body.otype == w.map(type)) return o;
        }
        return nullptr;
    }
    const LV2_Atom* property(const LV2_Atom_Object* o, const char* key) {
        const LV2_Atom* v = nullptr;
        if (o != nullptr) lv2_atom_object_get(o, w.map(key), &v, 0);
        return v;
    }
    void requestAll() {
        pending.push_back({0, forgeAtom([&](LV2_Atom_Forge& f) {
                               LV2_Atom_Forge_Frame o;
                               lv2_atom_forge_object(&f, &o, 0, w.map(LV2_PATCH__Get));
                               lv2_atom_forge_pop(&f, &o);
                           })});
    }
    void kitName(const char* name) {
        pending.push_back({0, forgeAtom([&](LV2_Atom_Forge& f) {
                               LV2_Atom_Forge_Frame o;
                               lv2_atom_forge_object(&f, &o, 0, w.map(LV2_PATCH__Set));
                               lv2_atom_forge_key(&f, w.map(LV2_PATCH__property));
                               lv2_atom_forge_urid(&f, w.map(lv2::kKitName));
                               lv2_atom_forge_key(&f, w.map(LV2_PATCH__value));
                               lv2_atom_forge_string(&f, name, std::strlen(name));
                               lv2_atom_forge_pop(&f, &o);
                           })});
    }

    // Runs one block with the pending events; the outputs hold its samples, `changes` what the
    // notify port reported (parameter index to value in port units) and `program`, `name` the
    // latest program report. The three steps apart let a test watch the plug-in's own call.
    void run(uint32_t frames) {
        writeEvents();
        runInstance(frames);
        readNotify();
    }
    void writeEvents() {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &w.mapFeature);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(control.data()), kEventBytes);
        LV2_Atom_Forge_Frame seq;
        lv2_atom_forge_sequence_head(&forge, &seq, 0);
        for (const Pending& e : pending) {
            lv2_atom_forge_frame_time(&forge, e.frame);
            lv2_atom_forge_write(&forge, e.bytes.data(), static_cast<uint32_t>(e.bytes.size()));
        }
        lv2_atom_forge_pop(&forge, &seq);
        pending.clear();
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(notify.data());
        out->atom.size = kEventBytes - sizeof(LV2_Atom);
        out->atom.type = 0;
    }
    void runInstance(uint32_t frames) { lilv_instance_run(instance, frames); }
    void readNotify() {
        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*>(notify.data());
        if (out->atom.type != w.map(LV2_ATOM__Sequence)) return;
        LV2_ATOM_SEQUENCE_FOREACH(out, event) {
            const auto* atom = reinterpret_cast<const uint8_t*>(&event->body);
            notifyAtoms.emplace_back(atom, atom + sizeof(LV2_Atom) + event->body.size);
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            if (event->body.type != w.map(LV2_ATOM__Object)) continue;
            if (object->body.otype == w.map(lv2::kParameterChange)) {
                const LV2_Atom *index = nullptr, *value = nullptr;
                lv2_atom_object_get(object, w.map(lv2::kParameterIndex), &index,
                                    w.map(lv2::kParameterValue), &value, 0);
                if (index != nullptr && value != nullptr) {
                    changes[reinterpret_cast<const LV2_Atom_Int*>(index)->body] =
                        reinterpret_cast<const LV2_Atom_Float*>(value)->body;
                }
            } else if (object->body.otype == w.map(lv2::kProgramChange)) {
                const LV2_Atom *p = nullptr, *n = nullptr;
                lv2_atom_object_get(object, w.map(lv2::kProgram), &p, w.map(lv2::kKitName), &n, 0);
                if (p != nullptr) program = reinterpret_cast<const LV2_Atom_Int*>(p)->body;
                if (n != nullptr) name = static_cast<const char*>(LV2_ATOM_BODY_CONST(n));
            }
        }
    }

    // A factory preset (by label) as hosts load it: port values and state.
    bool loadPreset(const std::string& label) {
        auto found = w.presets.find(label);
        if (found == w.presets.end()) return false;
        LilvState* state = lilv_state_new_from_world(w.world, &w.mapFeature, found->second);
        if (state == nullptr) return false;
        lilv_state_restore(state, instance, setPort, this, 0, features.data());
        lilv_state_free(state);
        return true;
    }

    // The state as a host writes it into its project file, and back.
    std::string saveState() {
        LilvState* state =
            lilv_state_new_from_instance(w.plugin, instance, &w.mapFeature, nullptr, nullptr,
                                         nullptr, nullptr, getPort, this, 0, features.data());
        if (state == nullptr) return {};
        char* text = lilv_state_to_string(w.world, &w.mapFeature, &w.unmapFeature, state,
                                          "urn:drubel:test-state", nullptr);
        std::string result = text != nullptr ? text : "";
        lilv_free(text);
        lilv_state_free(state);
        return result;
    }
    bool restoreState(const std::string& text) {
        LilvState* state = lilv_state_new_from_string(w.world, &w.mapFeature, text.c_str());
        if (state == nullptr) return false;
        lilv_state_restore(state, instance, setPort, this, 0, features.data());
        lilv_state_free(state);
        return true;
    }

    bool ok() const { return instance != nullptr; }
    const Lv2World& world() const { return w; }
    LV2_URID_Map* uridMap() { return &w.mapFeature; }
    LV2_URID map(const char* uri) { return w.map(uri); }

    std::array<float, kNumParameters> ports{};
    std::array<std::vector<float>, kOutputs> outputs;
    std::map<int, float> changes;
    // Every message of the notify port since the test last cleared them, header and body.
    std::vector<std::vector<uint8_t>> notifyAtoms;
    int program = -1;
    std::string name;

private:
    struct Pending {
        uint32_t frame;
        std::vector<uint8_t> bytes;  // one atom, header and body
    };

    template <class Write>
    std::vector<uint8_t> forgeAtom(Write write) {
        std::vector<uint8_t> buffer(4096);
        LV2_Atom_Forge f;
        lv2_atom_forge_init(&f, &w.mapFeature);
        lv2_atom_forge_set_buffer(&f, buffer.data(), buffer.size());
        write(f);
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer.data());
        buffer.resize(sizeof(LV2_Atom) + atom->size);
        return buffer;
    }

    static int portIndex(Lv2Host* host, const char* symbol) {
        LilvNode* s = lilv_new_string(host->w.world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(host->w.plugin, s);
        lilv_node_free(s);
        return port != nullptr ? static_cast<int>(lilv_port_get_index(host->w.plugin, port)) : -1;
    }
    static void setPort(const char* symbol, void* data, const void* value, uint32_t size,
                        uint32_t type) {
        auto* host = static_cast<Lv2Host*>(data);
        const int i = portIndex(host, symbol) - lv2::kFirstParameterPort;
        if (i >= 0 && i < kNumParameters && size == sizeof(float) &&
            type == host->w.map(LV2_ATOM__Float)) {
            host->ports[i] = *static_cast<const float*>(value);
        }
    }
    static const void* getPort(const char* symbol, void* data, uint32_t* size, uint32_t* type) {
        auto* host = static_cast<Lv2Host*>(data);
        const int i = portIndex(host, symbol) - lv2::kFirstParameterPort;
        if (i < 0 || i >= kNumParameters) return nullptr;
        *size = sizeof(float);
        *type = host->w.map(LV2_ATOM__Float);
        return &host->ports[i];
    }

    std::unique_ptr<Lv2World> owned;
    Lv2World& w;
    LilvInstance* instance = nullptr;
    int32_t blockBound = 0;
    LV2_Options_Option options[2];
    LV2_Feature mapF, unmapF, optionsF, boundedF;
    std::array<const LV2_Feature*, 5> features;
    std::vector<uint64_t> control = std::vector<uint64_t>(kEventBytes / 8);
    std::vector<uint64_t> notify = std::vector<uint64_t>(kEventBytes / 8);
    std::vector<Pending> pending;
};

}  // namespace drubel::test
