"""An installer killed while it places files: the "SetupKilled" marker stays, no engine file is
ever half-written under its own name, and the next run completes."""
import time
import unittest

import vdbsilent
from vdbsilent import SilentTestCase, win

PARTS = 600


def many_files(generation: int) -> dict:
    files = {rf"bd\Plugins\part{i:03d}.dat": (f"generation {generation} part {i} ".encode() * 400) for i in range(PARTS)}
    files.update(vdbsilent.engine_files(seed=generation))
    return files


class SilentKilledTest(SilentTestCase):
    def test_kill_during_placement_leaves_the_marker_and_whole_files(self):
        old, new = many_files(1), many_files(2)
        vdbsilent.write_tree(self.engine, old)
        payload = vdbsilent.payload_variant("many", new)
        run = self.start(self.suite_copy(payload), "/s", "/src:" + win(payload))
        deadline = time.monotonic() + 120
        while "placed " not in run.log() and time.monotonic() < deadline and run.process.poll() is None:
            time.sleep(0.01)
        run.process.kill()
        run.process.wait(30)
        log = run.log()
        placed = log.count("\nplaced ") + log.count("] placed ")
        self.assertGreater(placed, 0, log[-3000:])
        self.assertLess(placed, len(new), "the kill came after the placement: make it longer")

        for relative in new:
            data = self.engine.joinpath(*relative.split("\\")).read_bytes()
            self.assertIn(data, (old[relative], new[relative]), f"{relative} is half-written")
        self.assertIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY))

        code, log = self.run_silent(payload)
        self.assertEqual(code, 0, log)
        self.assertPlaced(new)
        self.assertNotIn("SetupKilled", self.machine_values(vdbsilent.APP_PATHS_KEY))


if __name__ == "__main__":
    unittest.main()
