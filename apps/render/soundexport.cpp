#include "soundexport.h"

#include <sstream>

namespace drubel::render {

namespace {

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string sfzInstrument(const std::string& kitName, const std::vector<ExportedSound>& sounds) {
    std::ostringstream sfz;
    sfz << "// " << kitName << ": the sounds of a Drubel kit, rendered by drubel-render\n"
        << "<group> loop_mode=one_shot\n";
    for (const ExportedSound& s : sounds) {
        sfz << "// " << s.name << "\n";
        for (int key : s.keys) {
            sfz << "<region> sample=" << s.file << " key=" << key << " pitch_keycenter=" << key;
            if (s.exclusiveGroup > 0) {
                sfz << " group=" << s.exclusiveGroup << " off_by=" << s.exclusiveGroup;
            }
            sfz << "\n";
        }
    }
    return sfz.str();
}

std::string hydrogenDrumkit(const std::string& kitName, const std::vector<ExportedSound>& sounds) {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<drumkit_info xmlns=\"http://www.hydrogen-music.org/drumkit\">\n"
      << " <name>" << xmlEscaped(kitName) << "</name>\n"
      << " <author>drubel-render</author>\n"
      << " <info>The sounds of the Drubel kit " << xmlEscaped(kitName)
      << ", rendered at velocity 127.</info>\n"
      << " <license>undefined license</license>\n"
      << " <image></image>\n"
      << " <imageLicense>undefined license</imageLicense>\n"
      << " <componentList>\n"
      << "  <drumkitComponent>\n   <id>0</id>\n   <name>Main</name>\n   <volume>1</volume>\n"
      << "  </drumkitComponent>\n"
      << " </componentList>\n"
      << " <instrumentList>\n";
    for (size_t i = 0; i < sounds.size(); ++i) {
        const ExportedSound& s = sounds[i];
        x << "  <instrument>\n"
          << "   <id>" << i << "</id>\n"
          << "   <name>" << xmlEscaped(s.name) << "</name>\n"
          << "   <volume>1</volume>\n"
          << "   <isMuted>false</isMuted>\n"
          << "   <isSoloed>false</isSoloed>\n"
          << "   <pan>0</pan>\n"
          << "   <pitchOffset>0</pitchOffset>\n"
          << "   <randomPitchFactor>0</randomPitchFactor>\n"
          << "   <gain>1</gain>\n"
          << "   <applyVelocity>true</applyVelocity>\n"
          << "   <filterActive>false</filterActive>\n"
          << "   <filterCutoff>1</filterCutoff>\n"
          << "   <filterResonance>0</filterResonance>\n"
          << "   <Attack>0</Attack>\n"
          << "   <Decay>0</Decay>\n"
          << "   <Sustain>1</Sustain>\n"
          << "   <Release>1000</Release>\n"
          << "   <muteGroup>" << (s.exclusiveGroup > 0 ? s.exclusiveGroup - 1 : -1)
          << "</muteGroup>\n"
          << "   <midiOutChannel>-1</midiOutChannel>\n"
          << "   <midiOutNote>" << (s.keys.empty() ? 36 : s.keys[0]) << "</midiOutNote>\n"
          << "   <isStopNote>false</isStopNote>\n"
          << "   <sampleSelectionAlgo>VELOCITY</sampleSelectionAlgo>\n"
          << "   <isHihat>-1</isHihat>\n"
          << "   <lower_cc>0</lower_cc>\n"
          << "   <higher_cc>127</higher_cc>\n"
          << "   <instrumentComponent>\n"
          << "    <component_id>0</component_id>\n"
          << "    <gain>1</gain>\n"
          << "    <layer>\n"
          << "     <filename>" << xmlEscaped(s.file) << "</filename>\n"
          << "     <min>0</min>\n     <max>1</max>\n     <gain>1</gain>\n     <pitch>0</pitch>\n"
          << "    </layer>\n"
          << "   </instrumentComponent>\n"
          << "  </instrument>\n";
    }
    x << " </instrumentList>\n</drumkit_info>\n";
    return x.str();
}

}  // namespace drubel::render
