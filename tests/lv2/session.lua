-- Run by ardour7-lua (tests/lv2/ardour.sh): one MIDI track that plays the LV2 plug-in, fed by the
-- note generator of tests/ardour/notes.lua; exports three seconds with the default kit, then
-- with the "808 Kit" preset, then with an edit by MIDI controller (controller.lua), and saves
-- the session for reload.lua. Prints "fact name value" lines for ardour.sh.
local out, rate = arg[1], 48000
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no Dummy backend")
assert (create_session (out .. "/session", "drubel", rate), "no session")

local info = nil
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
    if p.type == ARDOUR.PluginType.LV2 and p.name == "Drubel" then info = p end
end
assert (info, "the LV2 Drubel is not among the plug-ins")
print ("fact outputs", info.n_outputs:n_audio ())
print ("fact midi_inputs", info.n_inputs:n_midi ())

local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
    ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, info, nil, nil, 1, "Drubel",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = tracks:front ()
local notes = ARDOUR.LuaAPI.new_luaproc (Session, "Drubel Test Notes")
assert (not notes:isnil (), "no note generator")
assert (track:add_processor_by_index (notes, 0, nil, true) == 0, "note generator not added")
local plugin = track:the_instrument ():to_insert ():plugin (0)
local controls = 0
for i = 0, plugin:parameter_count () - 1 do
    if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) then controls = controls + 1 end
end
print ("fact parameters", controls)
print ("fact name", plugin:name ())

local function export (name)
    local e = Session:simple_export ()
    e:set_name (name)
    e:set_folder (out .. "/export")
    e:set_range (0, 3 * rate)
    assert (e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV preset")
    assert (e:check_outputs (), "nothing to export")
    assert (e:run_export (), "export failed")
    -- Collected while the session lives: an export collected as the session closes frees its
    -- port channels after the ports are gone.
    e = nil
    collectgarbage ()
end
export ("drubel")
print ("fact exported 1")

local preset = plugin:preset_by_label ("808 Kit")
assert (preset, "no 808 Kit preset")
assert (plugin:load_preset (preset), "the 808 Kit preset did not load")
print ("fact preset 808 Kit")
export ("drubel808")
print ("fact exported 2")

local controller = ARDOUR.LuaAPI.new_luaproc (Session, "Drubel Test Controller")
assert (not controller:isnil (), "no controller")
assert (track:add_processor_by_index (controller, 1, nil, true) == 0, "controller not added")
export ("edited")
print ("fact exported 3")
Session:save_state ("", false, false, false, false, false)
close_session ()

