#!/usr/bin/env python3
"""Scripts that are very deep, very long or no scripts at all end with a result or a message."""

import random
import unittest

from harness import SANITIZED, TestCase, run

TOO_DEEP = "Nesting is too deep."
NESTED = 100_000
# The sanitizers make everything slower, but also every stack frame larger.
MILLION = 30_000 if SANITIZED else 1_000_000
MANY = 10_000 if SANITIZED else 200_000
ANCESTORS = 1000  # each new one is compared with all before it
WATCHED = 2000 if SANITIZED else 10_000  # Arrays in Arrays that a model can still watch to the bottom


def repeated(times, statements):
    return f"i = 0\nwhile i < {times}\n{statements}\ni += 1\nend\n"


def rescued(statement):
    return f"begin\n{statement}\nrescue => e\nprint(e)\nend\n"


def with_method(name, statements):
    return f"class A\nmethod {name}()\n{statements}\nend\nend\n"


def before_builtin(klass, name, statements):
    return f"package P\nmethod {name}()\n{statements}\nend\nend\nclass {klass}\nprepend_pkg(P)\nend\n"


class Text(TestCase):
    def test_nesting_is_refused(self):
        pairs = [("(", ")"), ("[", "]"), ("print(", ")"), ("{ ||: ", " }"), ("begin\n", "\nend"), ("- ", ""),
                 ("x = ", ""), ("2 ** ", ""), ("class A\n", "\nend"), ("if true\n", "\nend")]
        self.check_all({left: left * NESTED + "1" + right * NESTED + "\n" for left, right in pairs},
                       lambda source: self.assert_ends(run(source), 1, ""))

    def test_endless_chains_are_too_deep(self):
        links = {" + 1": MILLION, **dict.fromkeys([".to_s()", "[0]", "()", " and 1", " if 1", "::X"], NESTED)}
        self.check_all({link: "X = 1\nX" + link * count + "\n" for link, count in links.items()},
                       lambda source: self.assert_ends(run(source), 1, TOO_DEEP))

    def test_long_lines_work(self):
        size = 10_000_000
        self.check_all({
            "string": (f'x = "{"a" * size}"\nprint(x == x + "")\n', "true"),
            "comment": (f"print(7) // {'a' * size}\n", "7"),
            "name": (f"{'a' * size} = 7\nprint({'a' * size})\n", "7"),
            "number": (f"print({'9' * MANY} - {'9' * (MANY - 1)}2)\n", "7"),
            "items": (f"print([{'1, ' * MANY}1].count())\n", str(MANY + 1)),
            "statements": (f"x = 0{'; x += 1' * MANY}\nprint(x)\n", str(MANY)),
            "formals": (f"func f({', '.join(f'a{i}' for i in range(NESTED))})\na7\nend\n"
                        f"print(f({'7, ' * (NESTED - 1)}7))\n", "7"),
        }, lambda case: self.assert_ends(run(case[0]), 0, case[1]))

    def test_junk_is_a_syntax_error(self):
        self.check_all({seed: random.Random(seed).randbytes(10_000) for seed in range(4)},
                       lambda junk: self.assert_ends(run(junk), 1, "") or
                       self.assert_ends(run(junk, "--keep-going"), 0, ""))


class Recursion(TestCase):
    def test_endless_recursion_is_too_deep(self):
        self.check_all({
            "function": "func f()\nf()\nend\n" + rescued("f()"),
            "splat": "func f(*a)\nf(*a)\nend\n" + rescued("f(1)"),
            "ensure": "func f()\nf()\nensure\n[1].to_s()\nend\n" + rescued("f()"),
            "default value": "func f()\n{ |a = f()|: a }\nend\n" + rescued("f()"),
            "class body": "func f()\nclass A\nf()\nend\nend\n" + rescued("f()"),
            "to_s": with_method("to_s", "[self].to_s()") + rescued("print(A.new())"),
            "fini": with_method("fini", "if $more\na = A.new()\na = nil\n$more = false\nend") +
                    "more = true\nA.new()\n",
            "printed Array": "a = []\na << a\n" + rescued("print(a)"),
            "compared Array": "a = []\na << a\n" + rescued("a == a"),
            "hashed Array": "a = []\na << a\n" + rescued("a.hash()"),
            "model": "m = Object.new()\nm.set_model_params(me: m)\n" + rescued("m.calc_model()"),
            "include": 'include("main.zav")\n',
            "import": 'import("main")\n',
        }, lambda source: self.assert_ends(run(source, "--keep-going", "-I", "."), 0, TOO_DEEP))

    def test_endless_init_fails(self):
        self.assert_ends(run(with_method("init", "A.new()") + "A.new()\n"), 1, "Cannot create new instance")

    def test_built_in_class_whose_init_needs_an_instance(self):
        literals = {"Integer": "1", "Float": "1.5", "String": '"a"', "Array": "[]", "Func": "{ ||: 1 }",
                    "Exception": "1 / 0", "Object": "Object.new()"}
        self.check_all({name: before_builtin(name, "init", literal) + literal + "\n"
                        for name, literal in literals.items()},
                       lambda source: self.assert_ends(run(source), 1, ""))


class Chains(TestCase):
    LINK = ("class Link\nmethod init(next)\n@next = next\nend\nend\n"
            "func hold(a)\n{ ||: a }.closure()\nend\nx = nil\n")
    WATCH = "m = Object.new()\nm.set_model_params(x: x)\n"

    def test_long_chains_are_released(self):
        chains = {
            "objects": repeated(MILLION, "x = Link.new(x)"),
            "Arrays": repeated(MANY, "x = [x]"),
            "closures": repeated(MANY, "x = hold(x)"),
            "default values": repeated(MANY, "x = { |a = x|: a }"),
            "models": repeated(MANY // 20, "m = Object.new()\nm.set_model_params(x: x)\nx = m"),
            "watched Arrays": "x = first = []\n" + repeated(WATCHED, "x = [x]") + self.WATCH +
                              "first << 1\n",
            "Arrays watched as they grow": "x = last = []\n" + self.WATCH +
                                           repeated(1000, "last << (next = [])\nlast = next"),
            "watched Arrays in a ring": "x = []\ny = [x]\nx << x << y\ny << y\n" + self.WATCH + "x << 1\n",
        }
        endings = {"at once": "x = m = nil\n", "at the end": ""}
        self.check_all({f"{name} {when}": f'{self.LINK}{chain}{ending}print("done")\n'
                        for name, chain in chains.items() for when, ending in endings.items()},
                       lambda source: self.assert_ends(run(source), 0, "done"))

    def test_chain_that_fini_takes_apart_misses_no_fini(self):
        counting = "class Link\nmethod fini()\n$count += 1\n@next = nil\nend\nend\ncount = 0\n"
        source = self.LINK + counting + repeated(MANY, "x = Link.new(x)") + "x = nil\nprint(count)\n"
        self.assertEqual(run(source).output, f"{MANY}\n")

    def test_deep_ancestry(self):
        base = 'method found()\n"found it"\nend\nend\nx = Base\n'
        self.check_all({
            "classes": "class Base\n" + base +
                       repeated(ANCESTORS, "O = Object.new()\nclass O::C < x\nend\nx = O::C") +
                       "print(x.new().found())\n",
            "packages": "package Base\n" + base +
                        repeated(ANCESTORS, "O = Object.new()\npackage O::P\nappend_pkg(x)\nend\nx = O::P") +
                        "append_pkg(x)\nprint(self.found())\n",
        }, lambda source: self.assert_ends(run(source), 0, "found it"))


if __name__ == "__main__":
    unittest.main()
