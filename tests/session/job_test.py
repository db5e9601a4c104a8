"""Real jobs of several processes under mpiexec."""

import os
import re
import unittest

from harness import MODULES, ZAV, ScratchTest

PROBE = 'loadmod("probe")\n'


class Job(ScratchTest):
    def job(self, *words, text="", ranks=3, program=(ZAV,)):
        launcher = [os.environ["MPIEXEC"], "-n", str(ranks)]
        return self.start([*launcher, *program, "--modules", MODULES, *words], text)

    def script(self, text, *words):
        return self.job(*words, self.write("script.zav", text))

    def check_lines(self, run, lines):
        self.assertEqual((run.stderr, run.returncode), ("", 0))
        self.assertCountEqual(run.stdout.splitlines(), lines)

    def test_only_process_0_prompts_and_answers(self):
        run = self.job(text="x = MPI::Rank + MPI::Size\n")
        self.check(run, "zav> => 3\nzav> ")

    def test_every_line_of_a_long_input_reaches_every_process(self):
        long_line = f's = "{"x" * 5000}"\n'
        text = long_line + "n = 0\n" + "n += 1\n" * 100_000 + "print(MPI::Rank, n, $0, rank: -1)"
        run = self.job("--no-results", "-o", "out", text=text, ranks=4)
        self.assertEqual((run.stderr, run.returncode), ("", 0))
        self.assertCountEqual(self.read("out").splitlines(), [f"{rank} 100000 stdin:" for rank in range(4)])

    def test_imports_collectives_and_printing_by_rank(self):
        self.write("terms.zav", "term = 1.5 + MPI::Rank\n")
        run = self.script("""import("terms")
            MPI::allreduce(term, 'sum')
            MPI::barrier()
            print("all", term, rank: -1)
            print("one", MPI::Rank, rank: 2)
            print("first", MPI::Rank)
            """, "-I", ".")
        self.assertEqual((run.stderr, run.returncode), ("", 0))
        self.assertCountEqual([re.sub(r"7\.50*(e\+00)?$", "7.5", line) for line in run.stdout.splitlines()],
                              ["all 7.5"] * 3 + ["one 2", "first 0"])

    def test_a_shared_output_file_loses_nothing(self):
        self.write("out", "stale\n" * 10_000)
        text = "i = 0\nwhile i < 500\nprint(MPI::Rank, i, rank: -1)\ni += 1\nend\n"
        self.check(self.script(text, "-o", "out"), "")
        self.assertCountEqual(self.read("out").splitlines(),
                              [f"{r} {i}" for r in range(3) for i in range(500)])

    def test_the_banner_names_every_process(self):
        run = self.script('print("pid", $$, rank: -1)\n', "--banner", "-o", "out")
        self.check(run, "")
        out = self.read("out")
        self.assertEqual(out.count("Running in MPI mode as 3 processes.\nRank    0 is running on host"), 1)
        self.assertCountEqual(re.findall(r" \((\d+)\)$", out, re.MULTILINE), re.findall(r"pid (\d+)", out))
        self.assertRegex(out, r"MPI version: \d\.\d\nMPI threading support level: [FSM]")

    def test_an_error_chain_is_shared(self):
        self.check_lines(self.script(PROBE + "share_error()\n"),
                         [f"{rank}: Error(125010): {text} "
                          for rank in range(3) for text in ["Context.", "Cause."]])

    def test_processes_out_of_step_all_stop(self):
        text = PROBE + 'agree()\nprint("agreed")\ndisagree()\nprint("went on", rank: -1)\n'
        run = self.script(text, "--keep-going")
        self.assertEqual(run.returncode, 1)
        self.assertRegex(run.stdout,
                         r"\Aagreed\n.*Cannot run new parser\. \n.*MPI synchronization error\. \n\Z")

    def test_an_error_of_all_is_shown_once(self):
        for run, text in [(self.script('raise("Alas")\n'), "Alas"), (self.job("absent.zav"), "absent.zav")]:
            with self.subTest(text=text):
                self.assertEqual((run.returncode, (run.stdout + run.stderr).count(text)), (1, 1))
                self.assertNotIn("zav: rank", run.stderr)

    def test_one_failure_ends_the_job(self):
        for rank, rest in [(0, "MPI::barrier()"), (2, "MPI::barrier()"), (1, "")]:
            with self.subTest(rank=rank, rest=rest):
                run = self.script(f'print("noise"); if MPI::Rank == {rank} then raise("Alas") end\n{rest}\n')
                self.assertNotEqual(run.returncode, 0)
                self.assertRegex(run.stderr, rf"zav: rank {rank} failed:\n.*Alas")
                self.assertEqual(run.stderr.count("zav: rank"), 1)

    def test_a_failed_set_up_ends_the_job(self):
        script = self.write("script.zav", "1\n")
        run = self.job(script, ":", "-n", "1", ZAV, "absent.zav", ranks=2)
        self.assertNotEqual(run.returncode, 0)
        self.assertRegex(run.stderr, r"zav: rank 2 failed:\n(.*\n)*.*Cannot open file 'absent.zav'")

    def test_a_vanished_peer_is_an_error_and_no_signal(self):
        text = "if MPI::Rank == 1 then exit() end\n" + 'system("sleep 0.1")\n' * 50
        run = self.job("--no-results", text=text, ranks=2)
        self.assertEqual(run.returncode, 1)
        self.assertRegex(run.stderr, r"zav: rank 0 failed:\n.*Failed reading session input")

    def test_a_stranger_gets_nothing(self):
        sanitizer = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        program = ["env", f"LD_PRELOAD={os.environ['ZAV_TEST_STRANGER']}", f"ASAN_OPTIONS={sanitizer}", ZAV]
        run = self.job("--no-results", "-o", "out", "--log", "log", text="print(MPI::Rank, rank: -1)\n",
                       program=program)
        self.assertEqual((run.stderr, run.returncode), ("the stranger read 0 bytes\n" * 2, 0))
        self.assertCountEqual(self.read("out").split(), "012")
        self.assertEqual(self.read("log").count("Accepted connection from '127.0.0.1'"), 2)


if __name__ == "__main__":
    unittest.main()
