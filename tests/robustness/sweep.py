#!/usr/bin/env python3
"""Calls every built-in method and function with all sorts of receivers and arguments; zav must survive.

The classes, packages and methods are those that zav itself lists, and the named arguments those that the
sources define, so the sweep grows with the system. Only SAMPLES has to be told about a new class.
"""

import re
import resource
import unittest
from collections import Counter
from pathlib import Path

from harness import SANITIZED, TestCase, run

HERE = Path(__file__).resolve().parent
SOURCES = {path: path.read_text() for folder in ("classes", "engine/core", "interpreter/globals", "modules")
           for path in (HERE.parent.parent / folder).rglob("*.cpp")}
SAMPLE_IMAGE = HERE.parent / "fuzz/findings/kernel_tiff/seed-16.tif"

# They end the run, start other programs, flood it with traces or measure for seconds.
AVOIDED = {"exit", "include", "system", "test_calce", "test_calcdere", "debug", "scimark", "mbandwidth",
           "mlatency", "hwinfo"}

# The methods of Object that work differently for each class.
CALLING_BACK = ["to_s", "inspect", "hash"]

SAMPLES = {
    "Object": ["Object.new()", "model()"],
    "Package": ["Package.new()"],
    "Class": ["Class.new()"],
    "Func": ["{ |i|: 0.5 }"],
    "NilClass": ["nil"],
    "TrueClass": ["true"],
    "FalseClass": ["false"],
    "String": ['"data"', '""'],
    "Symbol": ["'a'"],
    "Integer": ["2", "0", "-1", "9223372036854775807", "-9223372036854775807 - 1"],
    "BigInteger": ["2 ** 70", "BigInteger.new(-1)"],
    "Rational": ["Rational.new(-2, 3)"],
    "Complex": ["Complex.new(1, -2)"],
    "Float": ["0.5", "0.0", "-1.7e308", "INFINITE", "UNDEFINED"],
    "BigFloat": ["BigFloat.new(2.5)", "-1.0e100000"],
    "Exception": ["caught()"],
    "Array": ["[1.5, 2.5, 4.0]", "[[1.0, 2.0], [3.0, 4.0]]", "[[1.0], [], 2]"],
    "BitArray": ["BitArray.new(6)"],
    "Vector": [],
    "FVector": ["[1.5, 2.5, 4.0].to_fv()"],
    "IVector": ["[0, 0, 2, 0, 1, 1].to_iv()"],
    "Matrix": [],
    "FMatrix": ["FMatrix.hilbert(2, 3)"],
    "Group": ["Group.new(1)"],
    "Time": ["Time.now()"],
    "IO": [],
    "File": [],
    "Hash": [],
    "Math::Random": ["Math::Random.new()"],
    "Media::Image": ["grey()", "real()", "masked()"],
}

# Arguments besides the samples and the empty instances. `r` is the receiver.
VALUES = ["1", "r", "[r]", "3", "64", "4294967297", "1.0e-320", '"%n%s%999999d"', '"%f"', '"sample.tif"',
          '"no/such"', "Integer", "Comparable",
          "{ |i|: r.fini(); 0.5 }", "Fickle.new(r)", "finalised([1.0].to_fv())",
          "finalised(FMatrix.hilbert(2, 3))", "finalised(BitArray.new(6))", "finalised(Math::Random.new())",
          "finalised(2 ** 70)", 'finalised("a")', "finalised(grey())", "'gray8ui'", "'gray64fp'", "'sum'"]
CORE = ["1", "r", "0.5", '"data"']
SUITING = {"INTEGER": "2", "FLOAT": "0.5", "STRING": '"%f"', "SYMBOL": "'a'",  # by type, or by name
           "model": "'gray16ui'", "compress": "'lzw'", "mask": "'white'", "photo": "'minisblack'"}

PRELUDE = """
import("image")
calls = 0
INFINITE = [1.7e308].to_fv() * 10.0
UNDEFINED = (INFINITE * 0.0)[0]
INFINITE = INFINITE[0]
func finalised(x)
    x.fini()
    x
end
func again(x)
    x.init()
    x
rescue
    x
end
func caught()
    1 / 0
rescue => e
    e
end
func model()
    m = Object.new()
    m.set_model_params(a: [1])
    m
end
func real()
    image = Media::Image.new()
    image.import_fmat(FMatrix.new(2, 3))
    image.set_random_gauss!(Math::Random.new())
end
func grey()
    image = Media::Image.new()
    image.import_tiff("sample.tif")
    image
end
func masked()
    image = real()
    image.mask = BitArray.new(6)
    image.area = [0, 0, 2, 0, 1, 1].to_iv()
    image
end
// Finalises its victim whenever it is asked for anything.
class Fickle
    method init(victim)
        @victim = victim
    end
""" + "".join(f"method {name}(*a)\n@victim.fini()\n{answer}\nend\n" for name, answer in {
    "to_s": '"a"', "to_i": "1", "to_f": "0.5", "to_r": "1"}.items()) + "end\n"
PRELUDE_NAMES = re.findall(r"^(?:func|class) (\w+)", PRELUDE, re.MULTILINE)


def run_with_samples(source):
    """Huge requests are to fail, not to fill the machine; the sanitizer has a limit of its own."""
    limits = {} if SANITIZED else {resource.RLIMIT_AS: 2 << 30}
    return run(PRELUDE + source, files={"sample.tif": SAMPLE_IMAGE.read_bytes()}, limits=limits)


def listed(expressions):
    """The items of the Array that each expression gives."""
    outcome = run_with_samples("".join(f"print({expression})\n" for expression in expressions))
    assert outcome.status == 0, outcome
    return [line.strip()[1:-1].replace(",", "").split() for line in outcome.output.splitlines()]


def named_definitions(text):
    """Yields the (name, type) of the named arguments in each statement of a source file."""
    constants = {}
    for statement in text.split(";"):
        pairs = re.findall(r'\{"(\w+)", \{(?:ZAV_DTYPE_)?(\w+)', statement)
        pairs += [pair[::-1] for pair in re.findall(r'\((?:ZAV_DTYPE_|ZAV_ARG_)(\w+), "(\w+)"\)', statement)]
        pairs += [pair for word in re.findall(r"\bk[A-Z]\w+", statement) for pair in constants.get(word, [])]
        if constant := re.search(r"zav_argdef_t (k\w+) =", statement):
            constants[constant[1]] = pairs
        elif pairs:
            yield tuple(dict(pairs).items())


DEFINITIONS = {path: set(named_definitions(text)) for path, text in SOURCES.items()}


def name_groups(method):
    """The sets of named arguments that are defined in or below a folder that mentions the method."""
    folders = {path.parent for path, text in SOURCES.items() if f'"{method}"' in text}
    return {group for path, groups in DEFINITIONS.items() if folders & set(path.parents) for group in groups}


def forms_of(method, callee):
    """Yields each way to write the call, with the values that suit its named arguments."""
    if method.endswith("@"):
        yield f"[{method[:-1]}r]", []
    elif method == "[]":
        yield "r[*a]", []
    elif method == "[]=":
        yield "r[*a] = 1.5", []
        yield "r[*a] = 1", []
        yield "r[1] = *a", []
        yield "r[1, 1] = *a", []
    elif not re.search(r"\w", method):
        yield "~r" if method == "~" else f"r {method} a[0]", []
    elif not re.fullmatch(r"\w+[!?]?", method):
        yield f"r.{re.sub(r'[^A-Za-z0-9_]', '', method)}" + (" = a[0]" if method.endswith("=") else ""), []
    else:
        yield f"{callee}(*a)", []
        for group in sorted(name_groups(method)) + [(("a", "ANY"),)] * method.startswith("set_model"):
            names = ", ".join(f"{name}: n[{i}]" for i, (name, _) in enumerate(group))
            suiting = [SUITING.get(name) or SUITING.get(kind, "true") for name, kind in group]
            yield f"{callee}(*a, {names})", suiting


def makers(expressions, formal="r"):
    return "[" + ",\n".join(f"{{ |{formal}|: {expression} }}" for expression in expressions) + "]"


def script_for(calls, ordinary, odd=(), definitions=""):
    values = [sample for samples in SAMPLES.values() for sample in samples] + VALUES
    values += [f"{name}.new()" for name in ("Array", "BitArray", "FVector", "IVector", "FMatrix", "Vector",
                                           "Media::Image")]
    lines = [definitions, f"values = {makers(values)}", f"core = {makers(CORE)}",
             f'include("{HERE / "support/sweeping.zav"}")',
             f"ordinary = {makers(ordinary, '')}", f"odd = {makers(odd, '')}",
             # Whatever cannot be made would only seem to be refused by the methods.
             *[f"values[{i}](Object.new())" for i in range(len(values))],
             *[f"ordinary[{i}]()" for i in range(len(ordinary))]]
    for method, callee in calls:
        for form, named in forms_of(method, callee):
            lines.append(f"Site.new({{ |r, n, a|: {form} }}, {makers(named)}).sweep(ordinary, odd)")
    return "\n".join(lines) + '\nprint("survived", calls)\n'


def inventory(names):
    """Yields (name, kind) for the classes, packages and functions among the variables, and within them."""
    for name, [kind] in zip(names, listed(f"[{name}.class()]" for name in names)):
        if kind in ("Class", "Package", "Func"):
            yield name, kind
        if kind == "Package":
            [members] = listed([f"{name}.instance_variables()"])
            yield from inventory([f"{name}::{member}" for member in members])


def scripts_for(title, calls, *receivers):
    """A few methods to a script, so that the scripts can run side by side and a failure names its cause."""
    calls = sorted(call for call in calls if call[0] not in AVOIDED)
    for start in range(0, len(calls), 12):
        some = calls[start:start + 12]
        yield f"{title}: {' '.join(method for method, _ in some)}", script_for(some, *receivers)


def calls_of(methods):
    return {(method, f"r.{method}") for method in methods}


def scripts_for_class(name, own_methods, methods):
    # The calls may finalise their receiver, which the class itself must outlive.
    heir = f"func heir()\nO = Object.new()\nclass O::Heir < {name}\nend\nend\n"
    yield from scripts_for(name, calls_of([*own_methods, "new"]), ["heir()"], [], heir)

    samples = SAMPLES[name] or [f"{name}.new()"]
    odd = [f"{name}.new()", "HalfMade.new()", f"again({samples[0]})", f"finalised({samples[0]})",
           f"again(finalised({samples[0]}))", "chimera()"]
    definitions = (f"class HalfMade < {name}\nmethod init()\nend\nend\n"
                   f"func chimera()\nagain(object [1]\nprepend_pkg({name})\nend)\nend\n")
    yield from scripts_for(f"a {name}", calls_of(methods), samples, odd, definitions)


def all_scripts():
    [variables] = listed(["global_variables()"])
    found = dict(inventory([name for name in variables if name[0].isalpha() and name not in PRELUDE_NAMES]))
    classes = [name for name, kind in found.items() if kind == "Class" and not name.endswith("Error")]
    packages = [name for name, kind in found.items() if kind == "Package"]

    calls = [(name.split("::")[-1], name) for name, kind in found.items() if kind == "Func"]
    for package, methods in zip(packages, listed(f"{name}.object_methods()" for name in packages)):
        calls += [(method, f"{package}.{method}") for method in methods]
    yield from scripts_for("functions", calls, ["Object.new()"])

    # `methods` lists a name once for each definition, so the subtraction leaves what a class overrides.
    instances = [(SAMPLES[name] or [f"{name}.new()"])[0] for name in classes]
    methods = dict(zip(classes, map(Counter, listed(f"({instance}).methods()" for instance in instances))))
    for name, own_methods in zip(classes, listed(f"{name}.object_methods()" for name in classes)):
        inherited = Counter() if name == "Object" else methods["Object"] - Counter(CALLING_BACK)
        yield from scripts_for_class(name, own_methods, methods[name] - inherited)


class Sweep(TestCase):
    def test_every_call_is_survived(self):
        self.check_all(dict(all_scripts()),
                       lambda source: self.assert_ends(run_with_samples(source), 0, "survived"))


if __name__ == "__main__":
    unittest.main()
