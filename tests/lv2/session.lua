-- Run by ardour7-lua (tests/lv2/ardour.sh), first of three processes (Ardour exports reliably
-- once per process and loads a session only in a process of its own): a session with one MIDI
-- track that plays the LV2 plug-in, fed by the note generator of tests/ardour/notes.lua; exports
-- three seconds with the default kit, loads the "808 Kit" preset, lets controller.lua edit the
-- kit by MIDI for a moment, takes it out again and saves the session. Prints "fact name value"
-- lines for ardour.sh.
local out, rate = arg[1], 48000
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no Dummy backend")
assert (create_session (out .. "/session", "drubel", rate), "no session")

info = nil
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
    if p.type == ARDOUR.PluginType.LV2 and p.name == "Drubel" then info = p end
end
assert (info, "the LV2 Drubel is not among the plug-ins")
print ("fact outputs", info.n_outputs:n_audio ())
print ("fact midi_inputs", info.n_inputs:n_midi ())

tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
    ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, info, nil, nil, 1, "Drubel",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
track = tracks:front ()
notes = ARDOUR.LuaAPI.new_luaproc (Session, "Drubel Test Notes")
assert (not notes:isnil (), "no note generator")
assert (track:add_processor_by_index (notes, 0, nil, true) == 0, "note generator not added")
plugin = track:the_instrument ():to_insert ():plugin (0)
local controls = 0
for i = 0, plugin:parameter_count () - 1 do
    if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) then controls = controls + 1 end
end
print ("fact parameters", controls)
print ("fact name", plugin:name ())

dofile (arg[2])  -- export.lua: export (name)
export ("drubel")
print ("fact exported default")

preset = plugin:preset_by_label ("808 Kit")
assert (preset, "no 808 Kit preset")
assert (plugin:load_preset (preset), "the 808 Kit preset did not load")
print ("fact preset 808 Kit")
controller = ARDOUR.LuaAPI.new_luaproc (Session, "Drubel Test Controller")
assert (not controller:isnil (), "no controller")
assert (track:add_processor_by_index (controller, 1, nil, true) == 0, "controller not added")
ARDOUR.LuaAPI.usleep (300000)  -- the engine runs its cycles meanwhile
assert (track:remove_processor (controller, nil, true) == 0, "controller not removed")
print ("fact controller removed")
ARDOUR.LuaAPI.usleep (100000)
Session:save_state ("", false, false, false, false, false)
-- Lua's references go before the session: collected after it, they would free what it freed.
info, tracks, track, notes, plugin, preset, controller = nil, nil, nil, nil, nil, nil, nil
collectgarbage ()
close_session ()
