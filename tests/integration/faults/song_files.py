"""Song files that change under a queue: one deleted and one replaced by bytes that are no
media while both wait in the queue. Each gets the program's box naming the file (closing
itself after 8 s; the file that is no media also its log entry), the queue moves on to the next song, which plays, and the
queue columns stay in step throughout.
"""
import shutil

from program import BIN, DEMO_SONG, Run, in_step, main, unittest

BAD_SONG = "歌曲格式 或 影音驅動 有問題 !!\n\n歌曲位置: "
DELETED, REPLACED, AFTER = "12342", "12340", "12353"


class SongFiles(unittest.TestCase):
    def test_a_song_deleted_or_replaced_while_queued_is_skipped_with_its_box(self):
        r = Run()
        self.addCleanup(r.close)
        songs = r.work / "songs"
        songs.mkdir()
        copies = {}
        for code, name in ((DELETED, "12342.mp4"), (REPLACED, "12340.mpg")):
            copies[code] = songs / name
            shutil.copy(BIN / "demo" / "SONGS" / name, copies[code])
            r.sql("UPDATE KTV SET KtvPath = ? WHERE KtvCode = ?", (str(copies[code]), code))
        r.start(f"wait 2\ntype {DEMO_SONG}\nwait 2\ntype {DELETED}\ntype {REPLACED}\ntype {AFTER}\nwait 1\ndump\n"
                "wait 1\nkey D\nwait 22\ndump\nquit\n")
        queued = r.wait_for_dumps(1)[0]
        copies[DELETED].unlink()
        copies[REPLACED].write_bytes(b"not a video any more\n" * 1000)
        self.assertEqual(r.finish(), 0, r.err())
        queued, last = r.dumps()

        self.assertEqual(queued["LstSong"], [DEMO_SONG, DELETED, REPLACED, AFTER])
        self.assertTrue(in_step(queued), queued["queue"])
        boxes = [b["text"] for b in last["message_boxes_shown"]]
        self.assertEqual(boxes, [BAD_SONG + str(copies[DELETED]), BAD_SONG + str(copies[REPLACED])])
        self.assertEqual(last["CurrentSongCode"], AFTER)
        self.assertTrue(last["playing"], last["media"])
        self.assertEqual(last["LstSong"], [AFTER])
        self.assertTrue(in_step(last), last["queue"])
        self.assertFalse(last["message_box"]["open"])
        self.assertTrue(last["KeyReady"])
        log = (r.install / "Vocari_Error.log").read_text(errors="replace")
        self.assertIn("程序名稱 - OpenFile", log)


if __name__ == "__main__":
    main()
