#!/usr/bin/env python3
"""Scripts that pull away what the interpreter is working with. They may raise anything, but must end."""

import unittest

from harness import TestCase, run

# Uses a little of everything, one thing to a line, so that an exception spoils only that line.
EXERCISE = """
a = [1, 2.5, "s", 'y', nil, true, 2 ** 70, 1.0e999, Rational.new(1, 3), Complex.new(1, 2), [3]]
print(a, a == a, a.hash(), a[0, 1, 99], [*a].count(), 1 + 2 * 3.5 - -a[0], "a" + "b", 1 < 2, (not nil))
a[0] = 1, 2; a[1] += 1; a << a[2]
func f(x, y = [1], *rest, k: "k")
    return x, y, rest, k
end
print(f(1), f(1, 2, 3, k: 4)); z = f(*a); { |p = 1|: p }.closure()()
class Made < Object
    add_accessors('v')
    method init()
        @v = #shared = 1
        super()
    end
end
o = Made.new(); o.v += 1; o.set_model_params(p: a); o.set_model_methods(calc: { ||: 1 }); o.calc_model()
package Lent
end
begin
    1 / 0
rescue (ZeroDivisionError) => e
    print(e, e.backtrace())
ensure
    o.methods()
end
v = [1.0, 2.0].to_fv(); v[0] = 3.0; print(v * 2.0, v.to_fm(nrows: 1), v.fill({ |i|: 0.5 }))
print(FVector.range(0.0, 1.0, 3))
print([1, 2].to_iv().to_fv(), FMatrix.identity(2), BitArray.new(3) | BitArray.new(3), Time.now() + 1)
print_table([1.0].to_fv()); Group.new(1).add(0.5); Math::sqrt(2); Math::Random.new().uniform()
print(global_variables().count(), Symbol.new("n"), "12".to_i(), 2.5.to_s(), 1.to_f(), 2 ** Rational.new(1, 2))
i = 0
while i < 2
    i += 1
end
undefined
raise("x")
"""

CLASSES = ["Object", "Class", "Package", "Func", "NilClass", "TrueClass", "String", "Symbol", "Integer",
           "BigInteger", "Rational", "Complex", "Float", "BigFloat", "Exception", "Array", "BitArray",
           "Vector", "FVector", "IVector", "FMatrix", "Group", "Time", "Math::Random"]


def meddling(klass, method, statements):
    """Runs the statements in place of the class's method, but not within themselves."""
    return f"""
class Lock
end
idle = busy = Lock.new()
kept = []
package Meddler
    method {method}({"*arguments" if method == "init" else ""})
        if $idle
            $idle = $no
            {statements}
            $idle = $busy
        end
    rescue
        $idle = $busy
    end
end
no = nil
class {klass}
    prepend_pkg(Meddler)
end
"""


MEDDLINGS = {
    "init does nothing": ("init", "self"),
    "init finalises": ("init", "super(*arguments); self.fini()"),
    "fini keeps self": ("fini", "$kept << self; $last = self"),
    "fini clears the variables": ("fini", "$a = $o = $v = $f = $e = $z = $Made = $no"),
    "to_s finalises": ("to_s", "self.fini(); $a.fini()"),
}

SCRIPTS = {
    "the class of the running method is dropped": """
class Old
    method run()
        class ::Heir < Object
        end
        $Old = nil
        #count = 1
        super()
    end
end
class Heir < Old
end
Heir.new().run()
""",
    "the running method's class and package are finalised": """
package Lent
    method run()
        Lent.fini(); User.fini(); $Lent = $User = nil
        #count = 1
        super()
    end
end
class User
    append_pkg(Lent)
end
User.new().run()
""",
    "a class is dropped in its own body": """
class Brief
    $Brief = nil
    method late()
    end
    self.fini()
    add_accessors('x')
end
""",
    "a default value replaces the function": """
func f(a = ($f = nil))
    f.fini()
    a
end
f(); f(f.fini())
""",
    "an argument finalises the callee": """
class Host
    method take(a, b = [1])
        b
    end
end
h = Host.new()
h.take(Host.fini()); h.take(1)
""",
    "a replaced value empties the scope": """
class Wrecker
    method fini()
        $owner.fini()
    end
end
owner = Object.new(); owner.set_model_params(a: Wrecker.new(), b: Wrecker.new())
owner.set_model_params(a: 1, b: 2)
owner.set_model_params(a: Wrecker.new()); owner.a = 1
owner.set_model_methods(a: Wrecker.new()); owner.set_model_methods(a: 1); owner.del_model()
owner = [Wrecker.new(), Wrecker.new()]; owner[0] = 1; owner[1] = 1
owner = self; w = Wrecker.new(); w = 1, 2
""",
    "a method is no function": """
o = Object.new()
o.set_model_methods(fini: 1, to_s: Func.new(), init: o, calc: o)
print(o); o.calc_model(); o.fini(); o = nil
""",
    "an exception is finalised on its way": """
class Odd < Exception
    method defmsg()
        self.fini()
        self
    end
end
raise(Odd)
begin
    raise("x")
rescue (Odd.fini(), 1, nil) => e
    e.fini()
end
""",
    "built-in classes are mixed into each other": """
class Integer
    prepend_pkg(Array)
end
class Exception
    prepend_pkg(Class)
end
class Func
    append_pkg(Exception)
end
""",
    "built-in classes get other ancestors": """
class Integer < Array
end
class FVector < FMatrix
end
class Exception < Func
end
class IVector < Object
end
class Class < String
end
""",
    "a dying object is stored everywhere": """
class Clingy
    method fini()
        $block = { |default = self|: default }
        $m.set_model_params(p: self); $m.set_model_methods(q: self); $watched << self
    end
end
block = nil; watched = []; m = Object.new(); m.set_model_params(w: watched)
Clingy.new()
print(block(), m.p, watched); m.p = 1; m.calc_model(); m.q()
""",
    "an image loses its selection, its pixels and its module": """
import("image")
class Sly < Media::Image
    method init()
        super()
        $victim.set_size(50, 50) if $victim
    end
end
victim = nil; image = Sly.new(); image.import_fmat(FMatrix.hilbert(2, 3))
bits = image.mask = BitArray.new(6); corners = image.area = [0, 0, 2, 0, 1, 1].to_iv()
corners[0] = 9223372036854775807; corners << 1 << 2; image.average()
bits.fini(); corners.fini(); image.average()
image.set_model_params(mask: BitArray.new(6)); image.del_model(); image.average()
victim = image; image + image
unloadmod("image"); image.average()
""",
    "the main object is finalised": "self.fini()\n",
    "shared objects are changed": "(1 == 1).fini(); (self <=> self).import(7); print().init(); $*.fini()\n",
}
BUILT_IN = CLASSES + ["Comparable", "Math", "InternalError", "NameError"]


class Hostile(TestCase):
    def check_survival(self, scripts):
        self.check_all(scripts,
                       lambda source: self.assert_ends(run(source + EXERCISE, "--keep-going"), 0, ""))

    def test_exercise_is_sound_by_itself(self):
        self.assert_ends(run(EXERCISE), 1, "Undefined variable 'undefined'")

    def test_scripts(self):
        self.check_survival(SCRIPTS)

    def test_built_in_classes_with_script_methods(self):
        self.check_survival({f"{klass}: {title}": meddling(klass, *how)
                             for klass in CLASSES for title, how in MEDDLINGS.items()})

    def test_built_in_classes_taken_away(self):
        self.check_survival({f"{name}{deed}": f"{name}{deed}\n"
                             for name in BUILT_IN for deed in (".fini()", " = nil")})


if __name__ == "__main__":
    unittest.main()
