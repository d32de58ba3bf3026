-- A controller for tests/lv2/session.lua: passes its MIDI on and adds, on every cycle of a rolling
-- transport, controller 47 with value 20 on channel 1 (Amp Volume of sound 1): an edit made
-- inside the plug-in, which the host's port values do not show.
ardour {
    ["type"]    = "dsp",
    name        = "Drubel Test Controller",
    category    = "Utility",
    license     = "MIT",
    author      = "Drubel",
    description = [[Passes MIDI on and sends controller 47 = 20 on channel 1 while rolling.]]
}

function dsp_ioconfig ()
    return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_run (_, _, n_samples)
    local cnt = 1
    if Session:transport_rolling () then
        midiout[cnt] = { time = 1, data = { 0xB0, 47, 20 } }
        cnt = cnt + 1
    end
    for _, b in pairs (midiin) do
        midiout[cnt] = { time = b["time"], data = b["data"] }
        cnt = cnt + 1
    end
end
