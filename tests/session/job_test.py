"""Real jobs of several processes under mpiexec."""

import os
import re
import subprocess
import sys
import time
import unittest

from harness import MODULES, TIME_LIMIT, ZAV, ScratchTest

PROBE = 'loadmod("probe")\n'

# How each way of running a script is started: (words, fed on standard input, standard input held open).
MODES = {
    "file": ((), False, False),
    "keep-going": (("--keep-going",), False, False),
    "stdin": ((), True, False),
    "prompt": ((), True, True),
}

SKIP = "if MPI::Rank != {} then MPI::barrier() end\n"
BARRIER = "called MPI::barrier()"

# Processes that part ways: (modes, processes, script, what the one message says of them).
PARTINGS = [
    (MODES, 4, "if MPI::Rank == 2 then exit() end\nMPI::barrier()\n",
     f"rank 2 ended, while ranks 0, 1 and 3 {BARRIER}"),
    (["file"], 3, 'if MPI::Rank == 1 then raise("Alas") end\nMPI::barrier()\n',
     f"rank 1 ended, while ranks 0 and 2 {BARRIER}"),
    (MODES, 4, "x = MPI::Rank == 1 ? 1 : 1.5\nMPI::allreduce(x, 'sum')\n",
     "rank 1 called MPI::allreduce(Integer, 'sum'), while ranks 0, 2 and 3 called MPI::allreduce(Float, 'sum')"),
    (MODES, 2, "x = 1.0\nif MPI::Rank == 0 then MPI::barrier() end; if MPI::Rank == 1 then MPI::allreduce(x, 'sum') end\n",
     f"rank 0 {BARRIER}, while rank 1 called MPI::allreduce(Float, 'sum')"),
    (MODES, 3, "x = 1.0\nMPI::allreduce(x, MPI::Rank == 2 ? 'max' : 'sum')\n",
     "rank 2 called MPI::allreduce(Float, 'max'), while ranks 0 and 1 called MPI::allreduce(Float, 'sum')"),
    (["file", "keep-going"], 5, SKIP.format(3), f"rank 3 ended, while ranks 0, 1, 2 and 4 {BARRIER}"),
    (["stdin", "prompt"], 5, SKIP.format(3), f"rank 3 waited for input, while ranks 0, 1, 2 and 4 {BARRIER}"),
    (["file", "keep-going", "stdin"], 3, SKIP.format(0), f"rank 0 ended, while ranks 1 and 2 {BARRIER}"),
    (["prompt"], 3, SKIP.format(0), f"rank 0 waited for input, while ranks 1 and 2 {BARRIER}"),
]

# Modes in which a process carries on after an error.
CARRYING_ON = ["keep-going", "stdin", "prompt"]

NOSUCH = "NoMethodError: Cannot find method 'nosuch' for obj #"

# Errors that processes carry on from, each with its own address: (processes, script, the heading under
# which each text is told on standard error, or None where process 0 shows it).
ERRORS_MET = [
    (4, "if MPI::Rank == 2 then x.nosuch() end\n", {NOSUCH: "zav: rank 2 met:"}),
    (4, "if MPI::Rank % 2 == 1 then x.nosuch() end\n", {NOSUCH: "zav: ranks 1 and 3 met:"}),
    (3, "x.nosuch()\n", {NOSUCH: None}),
    (5, 'if MPI::Rank > 0 then x.nosuch() end\nif MPI::Rank % 2 == 0 then raise("Even") end\n'
        'if MPI::Rank == 3 then raise("Three") end\n',
     {NOSUCH: "zav: ranks 1, 2, 3 and 4 met:", "RuntimeError: Even": None,
      "RuntimeError: Three": "zav: rank 3 met:"}),
    (2, "1 + * 2\n", {"Error: syntax error": None}),
]

# Runs the command and tells in a file of its own how much processor time it took: what a process writes as
# the job ends can be lost on its way to the launcher's output when the machine is busy.
CPU_TIME = ("import os, resource, subprocess, sys; status = subprocess.call(sys.argv[1:]); "
            "usage = resource.getrusage(resource.RUSAGE_CHILDREN); "
            "open(f'cpu.{os.getpid()}', 'w').write(str(usage.ru_utime + usage.ru_stime)); sys.exit(status)")


class Job(ScratchTest):
    def job(self, *words, text="", ranks=3, program=(ZAV,)):
        return self.start(self.command(words, ranks, program), text)

    def command(self, words, ranks=3, program=(ZAV,)):
        return [os.environ["MPIEXEC"], "-n", str(ranks), *program, "--modules", MODULES, *words]

    def held(self, *words, text, ranks=3):
        """Feeds the text to a job and then keeps its input open, like somebody at the prompt who has
        stopped typing."""
        with open(self.directory / "out", "w+") as out, open(self.directory / "err", "w+") as err:
            with subprocess.Popen(self.command(words, ranks), cwd=self.directory, text=True,
                                  stdin=subprocess.PIPE, stdout=out, stderr=err) as child:
                child.stdin.write(text)
                child.stdin.flush()
                try:
                    child.wait(TIME_LIMIT)
                except subprocess.TimeoutExpired:
                    child.terminate()
                    raise
                finally:
                    child.stdin.close()
        return subprocess.CompletedProcess(words, child.returncode, self.read("out"), self.read("err"))

    def script(self, text, *words, ranks=3):
        return self.job(*words, self.write("script.zav", text), ranks=ranks)

    def run_as(self, mode, text, ranks):
        words, fed, held = MODES[mode]
        if held:
            return self.held(*words, text=text, ranks=ranks)
        if fed:
            return self.job(*words, text=text, ranks=ranks)
        return self.job(*words, self.write("script.zav", text), ranks=ranks)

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
        count = 20_000  # more than one write takes, so that the writes of the processes interleave
        text = f"i = 0\nwhile i < {count}\nprint(MPI::Rank, i, rank: -1)\ni += 1\nend\n"
        self.check(self.script(text, "-o", "out"), "")
        self.assertCountEqual(self.read("out").splitlines(),
                              [f"{r} {i}" for r in range(3) for i in range(count)])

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
                told = "failed with the error shown.\n" if rank == 0 else "failed:\n.*Alas"
                self.assertRegex(run.stderr, rf"zav: rank {rank} {told}")
                self.assertEqual(run.stderr.count("zav: rank"), 1)
                self.assertEqual((run.stdout + run.stderr).count("Alas"), 1)

    def test_processes_that_part_ways_all_end_and_one_says_why(self):
        for modes, ranks, text, parting in PARTINGS:
            for mode in modes:
                with self.subTest(mode=mode, parting=parting):
                    started = time.monotonic()
                    run = self.run_as(mode, text, ranks)
                    self.assertLess(time.monotonic() - started, 10)
                    self.assertNotEqual(run.returncode, 0)
                    self.assertEqual((run.stdout + run.stderr).count(f"parted ways: {parting}."), 1,
                                     run.stdout + run.stderr)
                    self.assertNotIn("parted ways", run.stdout.replace(f"parted ways: {parting}.", ""))

    def test_an_error_that_ends_a_process_is_told_with_the_parting(self):
        run = self.script('if MPI::Rank == 1 then raise("Alas") end\nMPI::barrier()\n')
        self.assertRegex(run.stderr, r"zav: rank 1 failed:\n.*Alas")
        self.assertEqual(run.stderr.count("zav: rank"), 1)

    def test_errors_are_told_once_for_each_text_with_the_processes_that_met_it(self):
        text = 'x = 1.5\nif MPI::Rank % 2 == 1 then x.nosuch() elif MPI::Rank > 0 then raise("Alas") end\n'
        run = self.script(text + "x.nosuch()\n", ranks=5)
        self.assertNotEqual(run.returncode, 0)
        self.assertRegex(run.stdout, r"\ANoMethodError: Cannot find method 'nosuch'.*script.zav:3:")
        self.assertRegex(run.stderr, r"zav: ranks 1 and 3 failed:\nNoMethodError: Cannot find method 'nosuch'.*script.zav:2:")
        self.assertRegex(run.stderr, r"zav: ranks 2 and 4 failed:\n.*Alas")
        self.assertIn("zav: rank 0 failed with the error shown.\n", run.stderr)
        self.assertEqual((run.stdout + run.stderr).count("Cannot find method"), 2)
        self.assertEqual((run.stdout + run.stderr).count("Alas"), 1)

    def test_an_error_of_all_with_their_own_addresses_is_shown_once(self):
        for run in [self.script("x = 1.5\nx.nosuch()\n", ranks=4), self.job(text="x = 1.5\nx.nosuch()\n", ranks=4)]:
            self.assertEqual((run.stdout + run.stderr).count("Cannot find method 'nosuch'"), 1)
            self.assertNotIn("zav: rank", run.stderr)

    def test_errors_that_processes_carry_on_from_are_told_once_with_the_processes_that_met_them(self):
        for ranks, text, told in ERRORS_MET:
            for mode in CARRYING_ON:
                with self.subTest(mode=mode, text=text):
                    run = self.run_as(mode, "x = 1.5\n" + text + 'print("on", rank: -1)\nexit()\n', ranks)
                    self.assertEqual(run.returncode, 0)
                    self.assertEqual(run.stdout.count("on\n"), ranks)
                    headings = [heading for heading in told.values() if heading]
                    self.assertEqual(run.stderr.count("zav: "), len(headings), run.stderr)
                    for error, heading in told.items():
                        self.assertEqual((run.stdout + run.stderr).count(error), 1, run.stdout + run.stderr)
                        if heading:
                            self.assertIn(f"{heading}\n{error}", run.stderr)
                        else:
                            self.assertIn(error, run.stdout)

    def test_a_process_keeps_the_first_errors_that_it_carries_on_from_and_counts_the_others(self):
        lines = "".join(f'if MPI::Rank RANKS then raise("Alas {i}") end\n' for i in range(11))
        run = self.script(lines.replace("RANKS", "== 1"), "--keep-going")
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stderr.count("zav: rank 1 met:\nRuntimeError: Alas "), 8)
        self.assertNotIn("Alas 8", run.stderr)
        self.assertIn("zav: rank 1 met 3 further errors, which are not told.\n", run.stderr)
        # Process 0 met and showed the same further errors as the others.
        run = self.script(lines.replace("RANKS", ">= 0"), "--keep-going")
        self.assertEqual((run.stdout.count("RuntimeError: Alas "), run.stderr), (11, ""))

    def test_a_process_that_waits_leaves_the_processor_to_the_others(self):
        text = 'if MPI::Rank == 1 then system("sleep 3") end\nMPI::barrier()\nprint("met")\n'
        program = (sys.executable, "-c", CPU_TIME, ZAV)
        run = self.job(self.write("script.zav", text), program=program)
        self.assertEqual(run.stdout, "met\n")
        times = [float(path.read_text()) for path in self.directory.glob("cpu.*")]
        self.assertEqual(len(times), 3)
        self.assertLess(max(times), 1.5, times)

    def test_a_failed_set_up_ends_the_job(self):
        script = self.write("script.zav", "1\n")
        run = self.job(script, ":", "-n", "1", ZAV, "absent.zav", ranks=2)
        self.assertNotEqual(run.returncode, 0)
        self.assertRegex(run.stderr, r"zav: rank 2 failed:\n(.*\n)*.*Cannot open file 'absent.zav'")

    def test_a_vanished_peer_is_an_error_and_no_signal(self):
        text = "if MPI::Rank == 1 then exit() end\n" + 'system("sleep 0.1")\n' * 50
        run = self.job("--no-results", text=text, ranks=2)
        self.assertEqual(run.returncode, 1)
        self.assertIn("Failed reading session input", run.stdout)
        self.assertIn("zav: rank 0 failed with the error shown.\n", run.stderr)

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
