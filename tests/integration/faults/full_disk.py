"""Full disks under the program, each a small tmpfs filled up, in a mount namespace of the
program's own (root only; skipped with the reason elsewhere):
- the temporary folder of unpacked containers: the container is refused with its message and
  log entry, the next song plays, nothing is left in the folder;
- the REC folder and the error log at once: a take that cannot be written is reported (the log
  entry, which itself cannot be written, goes to stderr), no broken WAV is left in REC, and the
  program goes on playing.
"""
from program import DEMO_SONG, Run, can_unshare, in_namespace, in_step, main, unittest, voice_wav, wav_problem

CONTAINER = "12346"  # the demo's .xxx container


class FullDisk(unittest.TestCase):
    def setUp(self):
        why = can_unshare()
        if why:
            self.skipTest(why)
        self.r = Run()
        self.addCleanup(self.r.close)

    def test_full_temporary_folder_refuses_the_container_and_the_queue_moves_on(self):
        r = self.r
        temp = r.work / "cache" / "vocari" / "tmp"
        temp.mkdir(parents=True)
        left = r.work / "left"
        code = r.run(
            f"wait 2\ntype {CONTAINER}\nwait 0.5\ntype {DEMO_SONG}\nwait 8\ndump\nquit\n",
            prefix=in_namespace(
                f"mount -t tmpfs -o size=1m tmpfs '{temp}'; head -c 2m /dev/zero > '{temp}/.filler' || true; "
                f'rc=0; "$@" || rc=$?; rm -f \'{temp}/.filler\'; mkdir -p \'{left}\'; '
                f"cp -a '{temp}/.' '{left}/'; exit $rc"
            ),
        )
        self.assertEqual(code, 0, r.err())
        dump = r.dumps()[-1]
        self.assertTrue(dump["playing"], dump["media"])
        self.assertEqual(dump["CurrentSongCode"], DEMO_SONG)
        self.assertTrue(in_step(dump), dump["queue"])
        log = (r.install / "Vocari_Error.log").read_text(errors="replace")
        self.assertIn("UncompressFile", log)
        self.assertIn("not enough free space", log)
        self.assertEqual(list(left.iterdir()), [], "nothing left in the temporary folder")

    def test_full_rec_folder_and_log_report_the_lost_take_and_the_program_goes_on(self):
        r = self.r
        rec, disk, left = r.install / "REC", r.work / "disk", r.work / "left"
        disk.mkdir()
        (r.install / "Vocari_Error.log").touch()
        voice = r.work / "voice.wav"
        voice_wav(voice, 10)
        code = r.run(
            f"wait 2\ntype {DEMO_SONG}\nwait 3\nkey Ctrl+K\nwait 2.5\ndump\n"
            f"type 12342\nwait 4\ndump\nquit\n",
            args=["--audio-in", str(voice)],
            prefix=in_namespace(
                # One small disk for the takes and the log, filled up.
                f"mount -t tmpfs -o size=128k tmpfs '{disk}'; mkdir '{disk}/rec'; touch '{disk}/log'; "
                f"head -c 1m /dev/zero > '{disk}/.filler' || true; "
                f"mount --bind '{disk}/rec' '{rec}'; mount --bind '{disk}/log' '{r.install}/Vocari_Error.log'; "
                f'rc=0; "$@" || rc=$?; mkdir -p \'{left}\'; cp -a \'{disk}/rec/.\' \'{left}/\'; exit $rc'
            ),
        )
        self.assertEqual(code, 0, r.err())
        first, last = r.dumps()
        self.assertFalse(first["recording"]["RecordingOn"])
        self.assertEqual(first["recording"]["RecordFileCounter"], 0, "no take was saved")
        for p in left.iterdir():
            if p.suffix.upper() == ".WAV":
                self.assertEqual(wav_problem(p), "")
        self.assertEqual([p.name for p in left.iterdir()], [], "nothing left in REC")
        err = r.err()
        self.assertIn("cannot write the error log", err)
        self.assertIn("FrmRecordcmdSaveAs_Click", err)
        # The program goes on: the next song plays.
        self.assertEqual(last["QueueCount"], 2, last["queue"])
        self.assertTrue(last["playing"], last["media"])
        self.assertTrue(in_step(last), last["queue"])


if __name__ == "__main__":
    main()
