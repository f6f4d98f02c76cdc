# The metrics' operations in float32 (numpy), as the interpolation metrics
# are defined, with the two mends: the elastic fold (at most one reflection
# per end after folding overshoots beyond one width over twice the width;
# min for an empty or inverted range and for an infinite value; NaN as it
# is) and the circular fold of a span that is not above 0 or not finite (or
# of an infinite value) to the origin.
#
# Prints one case per line for MetricTest.cpp:
#   <label> <init|prototype> <min> <max> <op> <args...> = <result>
# numbers as float.hex, Near results as 0 or 1.
import numpy as np

np.seterr(all="ignore")
f = np.float32


class Linear:
    def __init__(self, lo, hi):
        self.lo, self.hi = f(lo), f(hi)

    def distance(self, a, b):
        return f(a) - f(b)

    def normalize(self, x):
        x = f(x)
        v = x if self.hi > x else self.hi
        return v if v > self.lo else self.lo

    def near(self, a, b, t):
        return bool(abs(f(a) - f(b)) < f(t))


def reflect(e, x):
    r = f(2) * e - x
    return r if np.isfinite(r) else e - (x - e)


class LinearElastic(Linear):
    def reflections(self, x):
        """The plain rule: reflect at the end passed until inside."""
        x = f(x)
        while True:
            if x < self.lo:
                x = f(2) * self.lo - x
            elif x > self.hi:
                x = f(2) * self.hi - x
            else:
                return x

    def normalize(self, x):
        x = f(x)
        if np.isnan(x):
            return x
        if not (self.hi > self.lo) or np.isinf(x):
            return self.lo
        w = self.hi - self.lo
        twice = f(2) * w
        if np.isfinite(twice) and (x < self.lo - w or x > self.hi + w):
            t = np.fmod(x - self.lo, twice)
            if t < 0:
                t = t + twice
            x = self.lo + t
        for _ in range(4):
            if x < self.lo:
                x = reflect(self.lo, x)
            elif x > self.hi:
                x = reflect(self.hi, x)
            else:
                return x
        return min(max(x, self.lo), self.hi)


class Circular:
    def __init__(self, lo, hi):
        self.o = f(lo)
        self.s = f(hi) - f(lo)

    def way(self, a, b):
        d = (f(a) - self.o) - (f(b) - self.o)
        w = abs(abs(d) - self.s)
        return d, (-w if d > 0 else w)

    def distance(self, a, b):
        d, w = self.way(a, b)
        return d if abs(d) < abs(w) else w

    def normalize(self, x):
        x = f(x)
        if not (self.s > 0) or np.isinf(self.s) or np.isinf(x):
            return self.o
        d = x - self.o
        if d >= 0:
            return np.fmod(d, self.s) + self.o
        return self.s - np.fmod(-d, self.s) + self.o

    def near(self, a, b, t):
        direct = abs(f(a) - f(b))
        return bool(direct < f(t) or abs(self.s - direct) < f(t))


class CircularCW(Circular):
    def distance(self, a, b):
        d, _ = self.way(a, b)
        return d if d <= 0 else -abs(abs(d) - self.s)


class CircularCCW(Circular):
    def distance(self, a, b):
        d, _ = self.way(a, b)
        return d if d >= 0 else abs(abs(d) - self.s)


kinds = {k.__name__: k for k in (Linear, LinearElastic, Circular, CircularCW, CircularCCW)}
nan, inf = float("nan"), float("inf")

# (label, min, max or None for the uninitialized prototype, op, args)
cases = []


def add(label, lo, hi, op, *args):
    cases.append((label, lo, hi, op, args))


for x in (-1, 11, nan, 5, 0, 10, inf, -inf):
    add("Linear", 0, 10, "Normalize", x)
add("Linear", 0, 10, "Near", 1, 1.5, 0.5)
add("Linear", 0, 10, "Near", 1, 1.4, 0.5)
add("Linear", 0, 10, "Distance", 3, 7.5)
for x in (-5, 5, 15, nan):
    add("Linear", 10, 0, "Normalize", x)
for x in (12, -3, 25, 10, 0, 47.5, -13.25, 1e30, -1e30, nan, inf, -inf, 3.3):
    add("LinearElastic", 0, 10, "Normalize", x)
for x in (1.25, -0.25, 2.5, 0.4, 1e30, 3.75, -7.125):
    add("LinearElastic", 0, 1, "Normalize", x)
add("LinearElastic", 0, 10, "Distance", 2, 9)
add("LinearElastic", 0, 10, "Near", 9.75, 10, 0.5)
add("LinearElastic", 5, 5, "Normalize", 7)
add("LinearElastic", 5, 2, "Normalize", 1)
add("LinearElastic", -3e38, 3e38, "Normalize", -3.4e38)
for x in (370, -10, 360, -360, 720.5, 0, 359.5, nan, inf):
    add("Circular", 0, 360, "Normalize", x)
for a, b in ((10, 350), (350, 10), (180, 0), (0, 180), (5, 5)):
    add("Circular", 0, 360, "Distance", a, b)
add("Circular", 0, 360, "Near", 359.9, 0.05, 0.2)
add("Circular", 0, 360, "Near", 359.9, 0.05, 0.1)
for a, b in ((0.9, 0.1), (0.1, 0.3), (0.75, 0.25)):
    add("Circular", 0, 1, "Distance", a, b)
for x in (1.25, -0.25, -1.0, 1.0):
    add("Circular", 0, 1, "Normalize", x)
add("Circular", 0, 1, "Near", 0.9995, 0.0005, 0.002)
for x in (190, -190, -180, 180):
    add("Circular", -180, 180, "Normalize", x)
for lo, hi in ((0, 0), (5, 2)):
    add("Circular", lo, hi, "Normalize", 7)
    add("Circular", lo, hi, "Distance", 1, 4)
    add("Circular", lo, hi, "Near", 1, 1.25, 0.5)
for a, b in ((10, 350), (350, 10), (5, 5)):
    add("CircularCW", 0, 360, "Distance", a, b)
    add("CircularCCW", 0, 360, "Distance", a, b)
for a, b in ((0.9, 0.1), (0.1, 0.9)):
    add("CircularCW", 0, 1, "Distance", a, b)
    add("CircularCCW", 0, 1, "Distance", a, b)
for label in ("Circular", "CircularCW", "CircularCCW"):
    add(label, None, None, "Distance", 3, 10)
    add(label, None, None, "Distance", 10, 3)
    add(label, None, None, "Normalize", 5)
for label in ("Linear", "LinearElastic"):
    add(label, None, None, "Normalize", 5)


def metric(label, lo, hi):
    return kinds[label](0, 0) if lo is None else kinds[label](lo, hi)


def run(label, lo, hi, op, args):
    m = metric(label, lo, hi)
    return {"Normalize": m.normalize, "Distance": m.distance, "Near": m.near}[op](*args)


# The reference agrees with the values the definition states.
def check(label, lo, hi, op, args, expected):
    got = run(label, lo, hi, op, args)
    assert got == f(expected) if not isinstance(got, bool) else got == expected, (label, op, args, got)


check("Linear", 0, 10, "Normalize", (-1,), 0)
check("Linear", 0, 10, "Normalize", (11,), 10)
assert run("Linear", 0, 10, "Normalize", (nan,)) == 10
check("Linear", 0, 10, "Near", (1, 1.5, 0.5), False)
check("Linear", 0, 10, "Near", (1, 1.4, 0.5), True)
check("Linear", 10, 0, "Normalize", (5,), 10)
for x, r in ((12, 8), (-3, 3), (25, 5), (10, 10), (0, 0)):
    check("LinearElastic", 0, 10, "Normalize", (x,), r)
for x, r in ((1.25, 0.75), (-0.25, 0.25), (2.5, 0.5), (0.4, 0.4)):
    check("LinearElastic", 0, 1, "Normalize", (x,), r)
for x, r in ((370, 10), (-10, 350), (360, 0), (-360, 360)):
    check("Circular", 0, 360, "Normalize", (x,), r)
for a, b, r in ((10, 350, 20), (350, 10, -20), (180, 0, -180), (0, 180, 180)):
    check("Circular", 0, 360, "Distance", (a, b), r)
check("Circular", 0, 360, "Near", (359.9, 0.05, 0.2), True)
for x, r in ((1.25, 0.25), (-0.25, 0.75), (-1.0, 1.0), (1.0, 0.0)):
    check("Circular", 0, 1, "Normalize", (x,), r)
assert abs(run("Circular", 0, 1, "Distance", (0.9, 0.1)) + 0.2) < 1e-6
assert abs(run("Circular", 0, 1, "Distance", (0.1, 0.3)) + 0.2) < 1e-6
check("Circular", 0, 1, "Distance", (0.75, 0.25), -0.5)
check("Circular", 0, 1, "Near", (0.9995, 0.0005, 0.002), True)
for a, b, cw, ccw in ((10, 350, -340, 20), (350, 10, -20, 340), (5, 5, 0, 0)):
    check("CircularCW", 0, 360, "Distance", (a, b), cw)
    check("CircularCCW", 0, 360, "Distance", (a, b), ccw)
assert abs(run("CircularCW", 0, 1, "Distance", (0.9, 0.1)) + 0.2) < 1e-6
assert abs(run("CircularCW", 0, 1, "Distance", (0.1, 0.9)) + 0.8) < 1e-6
assert abs(run("CircularCCW", 0, 1, "Distance", (0.1, 0.9)) - 0.2) < 1e-6
assert abs(run("CircularCCW", 0, 1, "Distance", (0.9, 0.1)) - 0.8) < 1e-6
for label, r in (("Circular", -7), ("CircularCW", -7), ("CircularCCW", 7)):
    check(label, None, None, "Distance", (10, 3), r)
# The fold gives what the reflections give wherever they end.
for lo, hi, x in ((0, 10, 25), (0, 10, 47.5), (0, 10, -13.25), (0, 1, 3.75), (0, 1, -7.125), (0, 1, 2.5)):
    e = LinearElastic(lo, hi)
    assert e.normalize(x) == e.reflections(x), (lo, hi, x)


def number(x):
    return float(x).hex()


for label, lo, hi, op, args in cases:
    result = run(label, lo, hi, op, args)
    out = ("1" if result else "0") if isinstance(result, bool) else number(result)
    where = "prototype 0 0" if lo is None else "init %s %s" % (number(f(lo)), number(f(hi)))
    print(label, where, op, " ".join(number(f(a)) for a in args), "=", out)
