"""The checks of the long runs find the faults they are there for (ctest SoakHarness)."""

import copy
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import random_keys  # noqa: E402
import vocari_driver as vd  # noqa: E402

COLUMNS = {c: ["20001", "20002"] for c in vd.QUEUE_COLUMNS}
GOOD = {
    "queue_in_step": True, **copy.deepcopy(COLUMNS), "QueueCount": 2, "TxtSongSum": "2", "RandomPlaying": 0,
    "TopMenuOpen": 0, "LoveBarOpen": 0, "menu": {"state": "Closed", "beneath": "Closed"},
    "exit_dialog": {"visible": False, "ExitChoice": 0}, "pickers": {n: {"visible": False} for n in vd.PICKER_OF_STATE},
    "unwired_calls": [], "popup": {"visible": False, "items": []}, "message_box": {"open": False},
}


def with_changes(**changes):
    d = copy.deepcopy(GOOD)
    for key, value in changes.items():
        d[key] = value
    return d


class Invariants(unittest.TestCase):
    def test_a_sound_dump_has_no_fault(self):
        self.assertEqual(vd.check_invariants(GOOD), [])
        random_song = with_changes(**{c: [] for c in vd.QUEUE_COLUMNS}, QueueCount=0, TxtSongSum="1")
        self.assertEqual(vd.check_invariants(random_song), [])

    def test_each_fault_is_found(self):
        cases = [
            ("columns not in step", with_changes(queue_in_step=False)),
            ("column lengths differ", with_changes(LstSinger=["x"])),
            ("QueueCount", with_changes(QueueCount=3, TxtSongSum="3")),
            ("TxtSongSum", with_changes(TxtSongSum="5")),
            ("unknown", with_changes(menu={"state": "Nowhere", "beneath": "Nowhere"})),
            ("beneath", with_changes(menu={"state": "TopMenu", "beneath": "Closed"}, TopMenuOpen=-1)),
            ("TopMenuOpen", with_changes(menu={"state": "TopMenu", "beneath": "TopMenu"})),
            ("LoveBarOpen", with_changes(LoveBarOpen=-1)),
            ("exit dialog shown", with_changes(exit_dialog={"visible": True, "ExitChoice": 1})),
            ("picker frmSinger", with_changes(pickers={**GOOD["pickers"], "frmSinger": {"visible": True}})),
            ("picker FrmLoveSong", with_changes(pickers={**GOOD["pickers"], "FrmLoveSong": {"visible": True}},
                                                menu={"state": "SingerPicker", "beneath": "SingerPicker"})),
            ("not carried out", with_changes(unwired_calls=["Slow"])),
        ]
        for what, dump in cases:
            with self.subTest(what):
                faults = vd.check_invariants(dump)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(what, faults[0])


class ExitGuard(unittest.TestCase):
    def test_enter(self):
        item = {"name": "mnuExit", "x": 10, "y": 100, "width": 50, "height": 20}
        cases = [
            ("nothing open", GOOD, False),
            ("dialog on 取消", with_changes(exit_dialog={"visible": True, "ExitChoice": 0}), False),
            ("dialog on 桌面", with_changes(exit_dialog={"visible": True, "ExitChoice": 1}), True),
            ("dialog on 關機", with_changes(exit_dialog={"visible": True, "ExitChoice": 2}), True),
            ("popup on exit", with_changes(popup={"visible": True, "highlighted": "mnuExit", "items": [item]}), True),
            ("popup in a submenu", with_changes(popup={"visible": True, "highlighted": "mnuExit",
                                                       "submenu_highlighted": "mnuMute", "items": [item]}), False),
        ]
        for what, dump, leaves in cases:
            with self.subTest(what):
                self.assertEqual(bool(vd.exit_would_follow_enter(dump)), leaves)

    def test_click(self):
        item = {"name": "mnuExit", "x": 10, "y": 100, "width": 50, "height": 20}
        popup = with_changes(popup={"visible": True, "items": [item]})
        self.assertTrue(vd.exit_would_follow_click(popup, 20, 110))
        self.assertFalse(vd.exit_would_follow_click(popup, 20, 130))
        self.assertTrue(vd.exit_would_follow_click(with_changes(exit_dialog={"visible": True}), 1, 1))
        self.assertFalse(vd.exit_would_follow_click(GOOD, 1, 1))


class KeyReady(unittest.TestCase):
    def test_time_false_without_a_break(self):
        w = vd.KeyReadyWatch()
        self.assertEqual(w.see({"KeyReady": 0}, 10.0), 0.0)
        self.assertEqual(w.see({"KeyReady": 0}, 13.5), 3.5)
        self.assertEqual(w.see({"KeyReady": -1}, 14.0), 0.0)
        self.assertEqual(w.see({"KeyReady": 0}, 20.0), 0.0)
        self.assertEqual(w.longest, 3.5)


class Tables(unittest.TestCase):
    def test_the_key_table_is_read_whole(self):
        chords = random_keys.key_table()
        self.assertEqual(len(chords), 67)
        self.assertEqual((chords[0], chords[12], chords[22], chords[42], chords[64]),
                         ("Ctrl+A", "Esc", "Alt+F4", "Enter", "Ctrl+KPPlus"))

    def test_slope(self):
        self.assertAlmostEqual(vd.fit_slope([0, 1, 2, 3], [5, 7, 9, 11]), 2.0)
        self.assertEqual(vd.fit_slope([1], [3]), 0.0)


if __name__ == "__main__":
    unittest.main()
