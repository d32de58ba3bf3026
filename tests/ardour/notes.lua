-- A note generator for tests/ardour/session.lua, installed in the test's private Ardour config.
ardour {
    ["type"]    = "dsp",
    name        = "Drubel Test Notes",
    category    = "Utility",
    license     = "MIT",
    author      = "Drubel",
    description = [[Plays note 36 at 0.5, 1.0 and 1.5 seconds of the timeline.]]
}

function dsp_ioconfig ()
    return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_run (_, _, n_samples)
    local cnt = 1
    if not Session:transport_rolling () then return end
    local pos = Session:transport_sample ()
    local every = math.floor (Session:nominal_sample_rate () / 2)
    local first = math.ceil (pos / every) * every
    for at = first, pos + n_samples - 1, every do
        if at >= every and at <= 3 * every then
            midiout[cnt] = { time = at - pos + 1, data = { 0x90, 36, 100 } }
            cnt = cnt + 1
        end
    end
end
