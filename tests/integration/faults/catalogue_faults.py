"""The catalogue cut short, or held by another program, under the real program (the read-only
and not-a-database cases run in tests/integration/app/headless_catalogue_test.cpp):
- cut short: the start-up box names the file and the problem, the program leaves as it does
  without a catalogue, and the file is left as it was;
- held by another program (an open exclusive transaction) from before the start: the program
  starts and plays a song; an edit says on the status line that the catalogue is in use and
  keeps the old value; once the other program lets go, edits are written again.
"""
import os
import sqlite3

from program import DEMO_SONG, Run, integrity, main, rows, unittest


class CatalogueFaults(unittest.TestCase):
    def setUp(self):
        self.r = Run()
        self.addCleanup(self.r.close)

    def test_a_catalogue_cut_short_gets_the_box_and_is_left_alone(self):
        r = self.r
        with sqlite3.connect(r.db) as c:
            c.execute("PRAGMA journal_mode = DELETE")
        c.close()
        os.truncate(r.db, os.path.getsize(r.db) // 2)
        before = r.db.read_bytes()
        self.assertEqual(r.run("wait 0.5\ndump\nkey Enter\nwait 10\ndump\n"), 0, r.err())
        dumps = r.dumps()
        self.assertEqual(len(dumps), 1, "the program leaves once the box is answered")
        box = dumps[0]["message_box"]
        self.assertTrue(box["open"])
        self.assertEqual(box["title"], "注意!!缺少驅動或檔案")
        self.assertIn(f"{r.db}: ", box["text"])
        self.assertIn("cut short", box["text"])
        self.assertEqual(r.db.read_bytes(), before)

    def test_a_catalogue_held_by_another_program_plays_and_refuses_edits_until_released(self):
        r = self.r
        other = sqlite3.connect(r.db, isolation_level=None)
        other.execute("BEGIN EXCLUSIVE")
        other.execute("UPDATE KTV SET KtvNote = KtvNote WHERE KtvCode = '00000'")
        try:
            r.start(f"wait 2\ntype {DEMO_SONG}\nwait 3\ntype 00002\nwait 0.5\ndump\nwait 3\n"
                    "type 00002\nwait 0.5\ntype 00002\nwait 0.5\ndump\nquit\n")
            r.wait_for_dumps(1)
        finally:
            other.execute("ROLLBACK")
            other.close()
        self.assertEqual(r.finish(), 0, r.err())
        held, released = r.dumps()
        self.assertEqual(held["CurrentSongCode"], DEMO_SONG)
        self.assertTrue(held["playing"], held["media"])
        name = held["CurrentSongName"]
        self.assertEqual(held["LblTitle"]["text"], f"{name} 無法改台語 - 歌庫使用中")
        self.assertEqual(held["TxtSongKey6"], "國語", "the old value stays")
        # The language step moved on with the refused edit: 國語 (the value already there, nothing
        # to write), then 日語.
        self.assertEqual(released["LblTitle"]["text"], f"{name} 改日語")
        self.assertEqual(released["TxtSongKey6"], "日語")
        self.assertEqual(integrity(r.db), ["ok"])
        self.assertEqual(rows(r.db)[DEMO_SONG]["Lang"], "日語")
        log = (r.install / "Vocari_Error.log").read_text(errors="replace")
        self.assertIn("程序名稱 - ChangeSongLang", log)
        self.assertIn("database is locked", log)


if __name__ == "__main__":
    main()
