-- Run by ardour7-lua (tests/ardour/run.sh): builds a session on the Dummy backend with one MIDI
-- track that plays Drubel, fed by the note generator notes.lua, and exports three seconds.
-- Then it lists and loads the factory presets. Prints the facts run.sh checks as "fact name value"
-- lines.
local out, rate = arg[1], 48000
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no Dummy backend")
assert (create_session (out .. "/session", "drubel", rate), "no session")

local info = nil
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
    if p.type == ARDOUR.PluginType.LXVST and p.name == "Drubel" then info = p end
end
assert (info, "Drubel is not among the plug-ins")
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
print ("fact parameters", plugin:parameter_count ())
print ("fact name", plugin:name ())

local export = Session:simple_export ()
export:set_name ("drubel")
export:set_folder (out .. "/export")
export:set_range (0, 3 * rate)
assert (export:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV preset")
assert (export:check_outputs (), "nothing to export")
assert (export:run_export (), "export failed")
print ("fact exported 1")

-- The factory kits installed as presets: listed beside the user's own, and one loads.
for _, label in ipairs ({"My Own Kit", "909 Kit"}) do
    local preset = plugin:preset_by_label (label)
    print ("fact preset " .. label, preset and preset.user)
end
print ("fact preset_loaded", plugin:load_preset (plugin:preset_by_label ("909 Kit")))
local sum = 0
for i = 0, 2111 do
    sum = sum + ARDOUR.LuaAPI.get_processor_param (track:the_instrument (), i, true)
end
print (string.format ("fact preset_sum %.4f", sum))
-- Lua's references go before the session: collected after it, they would free what it freed.
info, tracks, track, notes, plugin, export = nil, nil, nil, nil, nil, nil
collectgarbage ()
close_session ()
