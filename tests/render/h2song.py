#!/usr/bin/env python3
"""Writes a Hydrogen 1.2 song that plays a drumkit from the user's drumkit folder: a bar of
kick, snare and hi-hat on its instruments 1, 3 and 7, twice.
Usage: h2song.py DRUMKIT.xml OUT.h2song"""
import sys
import xml.etree.ElementTree as ET

NS = {"h": "http://www.hydrogen-music.org/drumkit"}
kit = ET.parse(sys.argv[1]).getroot()
name = kit.find("h:name", NS).text
instruments = []
for inst in kit.find("h:instrumentList", NS).findall("h:instrument", NS):
    layer = inst.find("h:instrumentComponent/h:layer", NS)
    instruments.append(f"""  <instrument>
   <id>{inst.find('h:id', NS).text}</id>
   <name>{inst.find('h:name', NS).text}</name>
   <drumkit>{name}</drumkit>
   <drumkitLookup>1</drumkitLookup>
   <volume>1</volume><isMuted>false</isMuted><isSoloed>false</isSoloed><pan>0</pan><gain>1</gain>
   <applyVelocity>true</applyVelocity><filterActive>false</filterActive>
   <filterCutoff>1</filterCutoff><filterResonance>0</filterResonance>
   <Attack>0</Attack><Decay>0</Decay><Sustain>1</Sustain><Release>1000</Release>
   <pitchOffset>0</pitchOffset><randomPitchFactor>0</randomPitchFactor><muteGroup>-1</muteGroup>
   <isStopNote>false</isStopNote><sampleSelectionAlgo>VELOCITY</sampleSelectionAlgo>
   <midiOutChannel>-1</midiOutChannel><midiOutNote>36</midiOutNote><isHihat>-1</isHihat>
   <lower_cc>0</lower_cc><higher_cc>127</higher_cc>
   <instrumentComponent><component_id>0</component_id><gain>1</gain>
    <layer><filename>{layer.find('h:filename', NS).text}</filename><min>0</min><max>1</max>
     <gain>1</gain><pitch>0</pitch></layer>
   </instrumentComponent>
  </instrument>""")
hits = [(0, 0), (96, 2), (0, 6), (48, 6), (96, 6), (144, 6), (48 * 5, 0), (48 * 6, 2)]
notes = "".join(f"""
    <note><position>{p}</position><leadlag>0</leadlag><velocity>0.8</velocity><pan>0</pan>
     <pitch>0</pitch><probability>1</probability><key>C0</key><length>-1</length>
     <instrument>{i}</instrument><note_off>false</note_off></note>""" for p, i in hits)
song = f"""<?xml version="1.0" encoding="UTF-8"?>
<song>
 <version>1.2.0</version><bpm>120</bpm><volume>1</volume><metronomeVolume>0.5</metronomeVolume>
 <name>Drubel test</name><author>drubel</author><notes></notes><license></license>
 <loopEnabled>false</loopEnabled><patternModeMode>true</patternModeMode>
 <playbackTrackFilename></playbackTrackFilename><playbackTrackEnabled>false</playbackTrackEnabled>
 <playbackTrackVolume>0</playbackTrackVolume><action_mode>0</action_mode><mode>song</mode>
 <pan_law_type>RATIO_STRAIGHT_POLYGONAL</pan_law_type><pan_law_k_norm>1.33333</pan_law_k_norm>
 <humanize_time>0</humanize_time><humanize_velocity>0</humanize_velocity>
 <swing_factor>0</swing_factor>
 <componentList><drumkitComponent><id>0</id><name>Main</name><volume>1</volume>
 </drumkitComponent></componentList>
 <instrumentList>
{chr(10).join(instruments)}
 </instrumentList>
 <patternList>
  <pattern><name>Beat</name><category></category><size>384</size><denominator>4</denominator>
   <info></info><noteList>{notes}
   </noteList></pattern>
 </patternList>
 <virtualPatternList></virtualPatternList>
 <patternSequence><group><patternID>Beat</patternID></group><group><patternID>Beat</patternID></group></patternSequence>
 <ladspa></ladspa>
 <timeline><virtualPatternList></virtualPatternList></timeline>
</song>
"""
open(sys.argv[2], "w").write(song)
