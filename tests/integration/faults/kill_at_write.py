"""SIGTERM and SIGKILL while the program writes: FONT.INI (the random-play switch, key A), the
catalogue (the language edit, typed 00002, and a favourite), a recorded take and the --audio-out
capture. The program is killed at several moments of a burst of such writes; afterwards every
file is whole and what the user made before the burst is all there.

What the program guarantees, and what is checked:
- FONT.INI is the old file or the new one, byte for byte (written whole and renamed);
- KTV.db passes PRAGMA integrity_check; no row but the song's edited fields changed; the
  favourite and the edit made before the burst are kept;
- every WAV in REC has a header matching its data; SIGTERM saves the running take whole; after
  SIGKILL the running take is left as REC/.take.wav.part, which the next take of a later run
  saves whole under the next number before it starts;
- the capture file: after SIGTERM it is whole; after SIGKILL it is absent and its part file
  "out.wav.part" holds what was written.
"""
import time

from program import DEMO_SONG, Run, integrity, main, rows, signal, unittest, voice_wav, wav_problem, wav_seconds

# Before the marker dump: a favourite, a language edit, a settings write and a take saved.
# Then a second take runs while the burst writes settings and the catalogue over and over.
SETUP = f"""wait 2
type {DEMO_SONG}
wait 3
key B
key Enter
wait 0.3
type 00002
wait 0.3
key A
wait 0.3
key Ctrl+K
wait 1.5
key Ctrl+K
wait 0.3
key Ctrl+K
wait 1
dump
"""
BURST = "key A\ntype 00002\nwait 0.05\n" * 40 + "wait 60\nquit\n"


def font_ini_variants(original):
    """The definition file as the program may leave it: the random-play switch 0 or 1."""
    lines = original.split(b"\n")
    section = lines.index("[隨機播]".encode())
    key = next(i for i in range(section + 1, len(lines)) if lines[i].startswith("啟動=".encode()))
    variants = []
    for value in (b"0", b"1"):
        changed = list(lines)
        changed[key] = "啟動=".encode() + value + (b"\r" if lines[key].endswith(b"\r") else b"")
        variants.append(b"\n".join(changed))
    return variants


class KillAtWrite(unittest.TestCase):
    def setUp(self):
        self.run_ = Run()
        self.addCleanup(self.run_.close)
        r = self.run_
        r.sql("UPDATE KTV SET LoveSong = '0', Lang = '國語' WHERE KtvCode = ?", (DEMO_SONG,))
        self.before = rows(r.db)
        self.font_ini = (r.install / "FONT.INI").read_bytes()
        voice_wav(r.work / "voice.wav")
        self.args = ["--audio-in", str(r.work / "voice.wav"), "--audio-out", str(r.work / "out.wav")]

    def kill_during_burst(self, number, delay):
        r = self.run_
        r.start(SETUP + BURST, args=self.args)
        marker = r.wait_for_dumps(1)[0]
        time.sleep(delay)
        r.signal(number)
        code = r.finish(timeout=60)
        return marker, code

    def check_files(self, marker, number):
        r = self.run_
        # What the user made before the burst.
        self.assertEqual(marker["recording"]["RecordFileCounter"], 1, marker["recording"])
        self.assertTrue(marker["recording"]["RecordingOn"], marker["recording"])
        self.assertEqual(marker["TxtSongKey6"], "台語", "the edit before the burst was written")

        # FONT.INI: the old file or the new one.
        self.assertIn((r.install / "FONT.INI").read_bytes(), font_ini_variants(self.font_ini))

        # The catalogue: whole, only the song's edited fields changed, the favourite kept.
        self.assertEqual(integrity(r.db), ["ok"])
        after = rows(r.db)
        self.assertEqual(after.keys(), self.before.keys())
        for code, row in self.before.items():
            if code != DEMO_SONG:
                self.assertEqual(after[code], row, code)
        song = after[DEMO_SONG]
        self.assertEqual(song["LoveSong"], "99", "the favourite made before the burst")
        self.assertIn(song["Lang"], ("台語", "國語", "日語", "英語", "粵語", "客語", "童謠", "其他"))
        self.assertEqual({k: v for k, v in song.items() if k not in ("Lang", "LoveSong")},
                         {k: v for k, v in self.before[DEMO_SONG].items() if k not in ("Lang", "LoveSong")})

        # REC: every WAV whole; the take saved before the burst is there.
        rec = r.install / "REC"
        takes = sorted(p.name for p in rec.iterdir())
        for p in rec.iterdir():
            if p.suffix.upper() == ".WAV":
                self.assertEqual(wav_problem(p), "")
        self.assertIn(" 1.WAV", takes)
        capture, part = r.work / "out.wav", r.work / "out.wav.part"
        if number == signal.SIGTERM:
            self.assertIn(" 2.WAV", takes, "the exit saves the running take")
            self.assertNotIn(".take.wav.part", takes)
            self.assertEqual(wav_problem(capture), "")
            self.assertFalse(part.exists())
        else:
            self.assertNotIn(" 2.WAV", takes)
            self.assertFalse(capture.exists(), "a killed capture leaves only its part file")
            self.assertTrue(part.exists())

    def test_sigterm_at_several_moments_leaves_every_file_whole(self):
        for delay in (0.1, 0.7, 1.6):
            with self.subTest(delay=delay):
                marker, code = self.kill_during_burst(signal.SIGTERM, delay)
                self.assertEqual(code, 0, self.run_.err())
                self.check_files(marker, signal.SIGTERM)
                self.tearDown_run()

    def test_sigkill_at_several_moments_leaves_every_file_whole_and_the_take_is_kept(self):
        for delay in (0.1, 0.7, 1.6):
            with self.subTest(delay=delay):
                marker, code = self.kill_during_burst(signal.SIGKILL, delay)
                self.assertEqual(code, -signal.SIGKILL)
                self.check_files(marker, signal.SIGKILL)
                if delay != 1.6:
                    self.tearDown_run()
        # The killed take: the next take of a later run saves it before it starts.
        r = self.run_
        scratch = r.install / "REC" / ".take.wav.part"
        self.assertTrue(scratch.exists(), "the running take was being written")
        killed_bytes = scratch.stat().st_size
        code = r.run(f"wait 2\ntype {DEMO_SONG}\nwait 3\nkey Ctrl+K\nwait 1.5\nkey Ctrl+K\nwait 0.5\ndump\nquit\n",
                     args=self.args)
        self.assertEqual(code, 0, r.err())
        self.assertEqual(r.dumps()[-1]["recording"]["RecordFileCounter"], 2)
        self.assertFalse(scratch.exists())
        for name in (" 1.WAV", " 2.WAV"):
            self.assertEqual(wav_problem(r.install / "REC" / name), "")
        self.assertEqual((r.install / "REC" / " 1.WAV").stat().st_size, killed_bytes, "the killed take, sizes set")
        self.assertGreater(wav_seconds(r.install / "REC" / " 1.WAV"), 1.0)

    def tearDown_run(self):
        """A fresh copy of the demo folder for the next moment."""
        self.run_.close()
        self.setUp()


if __name__ == "__main__":
    main()
