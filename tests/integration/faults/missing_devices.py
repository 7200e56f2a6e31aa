"""The program on a machine without a sound card, without a microphone or without fonts:
it starts, plays a song to the end of the check (its position advances), takes keys, records
nothing where there is nothing to record, and leaves normally.
"""
from program import DEMO_SONG, Run, in_step, main, unittest

SCRIPT = (f"wait 2\ntype {DEMO_SONG}\nwait 3\nkey Ctrl+K\nwait 1.5\nkey Ctrl+U\nwait 1.5\ndump\n"
          "key F5\nwait 2\ndump\nscreenshot {shot}\nquit\n")


class MissingDevices(unittest.TestCase):
    def setUp(self):
        self.r = Run()
        self.addCleanup(self.r.close)

    def check_plays_and_records_nothing(self, code):
        r = self.r
        self.assertEqual(code, 0, r.err())
        first, last = r.dumps()
        for dump in (first, last):
            self.assertEqual(dump["CurrentSongCode"], DEMO_SONG)
            self.assertTrue(dump["playing"], dump["media"])
            self.assertTrue(in_step(dump), dump["queue"])
        self.assertGreater(last["media"]["position"], first["media"]["position"] + 1.0, "the song plays on")
        self.assertGreater(last["sldPitch"]["Value"], first["sldPitch"]["Value"], "the key-up key works")
        self.assertFalse(first["mic"]["input_running"])
        self.assertEqual(last["recording"]["RecordFileCounter"], 0)
        self.assertEqual([p.name for p in (r.install / "REC").iterdir() if p.name != ".keep"], [],
                         "no take without a microphone")
        self.assertTrue((r.work / "shot.png").exists())

    def test_no_sound_card_and_no_capture_device(self):
        r = self.r
        (r.work / "empty.conf").write_text("")
        # A window (offscreen) and the sound devices of a machine that has none: no ALSA card,
        # no sound server.
        env = {"SDL_VIDEODRIVER": "offscreen", "ALSA_CONFIG_PATH": str(r.work / "empty.conf"),
               "PULSE_SERVER": "unix:/nonexistent", "PIPEWIRE_REMOTE": "/nonexistent"}
        code = r.run(SCRIPT.format(shot=r.work / "shot.png"), env=env, headless=False)
        self.check_plays_and_records_nothing(code)

    def test_no_microphone_file_and_no_fonts(self):
        r = self.r
        # The caption fonts named in FONT.INI are in a folder that is not there, and the system
        # has no fonts at all (a fontconfig without font folders).
        with open(r.install / "FONT.INI", "a", encoding="utf-8") as ini:
            ini.write("\n[字體檔名]\n檔名=fonts\\kaiu.ttf\n[字體檔名2]\n檔名2=fonts\\kaiu.ttf\n")
        (r.work / "fonts.conf").write_text('<?xml version="1.0"?>\n<fontconfig></fontconfig>\n')
        env = {"FONTCONFIG_FILE": str(r.work / "fonts.conf")}
        code = r.run(SCRIPT.format(shot=r.work / "shot.png"), env=env,
                     args=["--audio-in", str(r.work / "no-such-microphone.wav")])
        self.check_plays_and_records_nothing(code)


if __name__ == "__main__":
    main()
