# The interpolators' steps in float32 (numpy), written from their
# definitions (with the step taken from |Delta|), for InterpolatorTest.cpp.
# Prints one case per line:
#   <name> <class> <metric> <min> <max> <smooth> <delta> <start> <epsilon>
#       <op> <arg> <dt> <frames> = <op events> <position>:<events> ...
# numbers as float.hex; events: p position, g goalReached, a
# goalAlreadySetted, - none; one <position>:<events> per frame.
import numpy as np

np.seterr(all="ignore")
f = np.float32


class Linear:
    def __init__(self, lo, hi):
        self.lo, self.hi = f(lo), f(hi)

    def distance(self, a, b):
        return f(a - b)

    def normalize(self, x):
        v = x if self.hi > x else self.hi
        return v if v > self.lo else self.lo

    def near(self, a, b, t):
        return bool(abs(f(a - b)) < t)


class Circular:
    def __init__(self, lo, hi):
        self.o, self.p = f(lo), f(f(hi) - f(lo))

    def distance(self, a, b):
        d = f(f(a - self.o) - f(b - self.o))
        w = abs(f(abs(d) - self.p))
        if d > 0:
            w = -w
        return d if abs(d) < abs(w) else w

    def normalize(self, x):
        t = f(x - self.o)
        r = np.fmod(t, self.p) if t >= 0 else f(self.p - np.fmod(-t, self.p))
        return f(r + self.o)

    def near(self, a, b, t):
        return bool(abs(f(a - b)) < t or abs(f(self.p - abs(f(a - b)))) < t)


class CW(Circular):
    def distance(self, a, b):
        d = f(f(a - self.o) - f(b - self.o))
        return d if d <= 0 else -abs(f(abs(d) - self.p))


METRICS = {"Linear": Linear, "Circular": Circular, "CircularCW": CW}


class Plain:
    """Interpolator."""

    def __init__(self, delta, start, smooth, eps):
        self.P = self.G = f(start)
        self.D, self.LD, self.eps, self.smooth = f(delta), f(0), f(eps), smooth
        self.active = False
        self.ev = ""

    def reached(self):
        if self.G != self.P:
            self.P = self.G
            self.ev += "p"
        self.LD = f(0)
        self.active = False
        self.ev += "g"

    def check(self):
        tol = f(f(self.eps * f(60)) / f(60))
        d = abs(f(self.P - self.G))
        if self.active:
            if self.D == 0:
                self.active = False
            elif d <= tol:
                self.reached()
        elif d > tol:
            self.active = True

    def setGoal(self, x):
        self.G = f(x)
        self.check()

    def process(self, dt):
        fr = f(f(dt) * f(60))
        d = abs(f(self.P - self.G))
        step = f(fr * abs(self.D))
        if not step < d:
            step = d
        if step == 0:
            return
        if self.P > self.G:
            step = -step
        if self.smooth:
            if abs(self.D) > d:
                step = f(step * f(0.5))
            else:
                step = f(f(step + f(f(30) * self.LD)) / f(31))
            self.LD = step
        self.P = f(self.P + step)
        self.ev += "p"
        if abs(f(self.G - self.P)) <= f(fr * self.eps):
            self.reached()


class NG(Plain):
    """InterpolatorNG."""

    def __init__(self, metric, lo, hi, delta, start, smooth, eps):
        Plain.__init__(self, delta, start, smooth, eps)
        self.m = METRICS[metric](lo, hi)
        self.mode = 0

    def jump(self, x):
        p = self.m.normalize(f(x))
        if p != self.P:
            self.P = p
            self.ev += "p"

    def check(self):
        if self.mode in (1, -1):
            self.active = True
            return
        if self.mode != 0:
            return
        tol = f(f(self.eps * f(60)) / f(60))
        d = self.m.distance(self.P, self.G)
        if self.active:
            if self.D == 0:
                self.active = False
            elif abs(d) <= tol:
                self.reached()
        elif abs(d) > tol:
            self.active = True
        elif d != 0 and not np.isnan(d):
            self.reached()

    def setGoal(self, x):
        g = self.m.normalize(f(x))
        if g == self.G:
            self.ev += "a"
        self.G = g
        self.mode = 0
        self.check()

    def countUp(self, _):
        self.active = True
        self.mode = 1

    def process(self, dt):
        fr = f(f(dt) * f(60))
        if self.mode == 1:
            self.jump(f(self.P + f(f(self.D * f(dt)) * f(60))))
            return
        if self.mode != 0:
            return
        d = self.m.distance(self.P, self.G)
        m = f(fr * abs(self.D))
        if m < -d:
            step = m
        elif d > m:
            step = -m
        else:
            step = -d
        if step == 0:
            return
        if self.smooth:
            if abs(self.D) > abs(d):
                step = f(step * f(0.5))
            else:
                step = f(f(step + f(f(30) * self.LD)) / f(31))
            self.LD = step
        step = f(np.floor(f(f(step * f(100000)) + f(0.5))) / f(100000))
        self.jump(f(self.P + step))
        if self.m.near(self.P, self.G, f(fr * self.eps)):
            self.reached()


def hx(x):
    return float(x).hex()


def run(name, cls, metric, lo, hi, smooth, delta, start, eps, op, arg, dt, frames):
    if cls == "Interpolator":
        o = Plain(delta, start, smooth, eps)
    else:
        o = NG(metric, lo, hi, delta, start, smooth, eps)
    getattr(o, op)(f(arg))
    out = [o.ev or "-"]
    for _ in range(frames):
        o.ev = ""
        if o.active:
            o.process(f(dt))
        out.append("%s:%s" % (hx(o.P), o.ev or "-"))
    print(name, cls, metric, hx(f(lo)), hx(f(hi)), int(smooth), hx(f(delta)), hx(f(start)), hx(f(eps)),
          op, hx(f(arg)), hx(f(dt)), frames, "=", " ".join(out))


S60, S30 = 1.0 / 60.0, 1.0 / 30.0
run("tenth_at_60hz", "Interpolator", "-", 0, 0, False, 0.1, 0, 0.001, "setGoal", 1, S60, 12)
run("tenth_at_30hz", "Interpolator", "-", 0, 0, False, 0.1, 0, 0.001, "setGoal", 1, S30, 7)
run("negative_delta", "Interpolator", "-", 0, 0, False, -0.1, 0, 0.001, "setGoal", 1, S60, 12)
run("downward", "Interpolator", "-", 0, 0, False, 0.25, 1, 0.001, "setGoal", -0.5, S60, 8)
run("smooth_stop", "Interpolator", "-", 0, 0, True, 1, 0, 0.001, "setGoal", 10, S60, 120)
run("at_goal_idle", "Interpolator", "-", 0, 0, False, 0.1, 0.5, 0.001, "setGoal", 0.5, S60, 2)
run("zero_delta_idle", "Interpolator", "-", 0, 0, False, 0, 0, 0.001, "setGoal", 1, S60, 3)
run("circular_tie", "InterpolatorNG", "Circular", 0, 1, False, 0.25, 0.75, 0.001, "setGoal", 0.25, S60, 4)
run("cw_wraps", "InterpolatorNG", "CircularCW", 0, 1, False, 0.1, 0.1, 0.001, "setGoal", 0, S60, 12)
run("linear_move", "InterpolatorNG", "Linear", 0, 1, False, 0.1, 0, 0.001, "setGoal", 0.35, S60, 6)
run("ng_smooth", "InterpolatorNG", "Linear", 0, 10, True, 1, 0, 0.001, "setGoal", 10, S60, 120)
run("ng_negative_delta", "InterpolatorNG", "Linear", 0, 1, False, -0.1, 0, 0.001, "setGoal", 1, S60, 12)
run("count_up", "InterpolatorNG", "Linear", 0, 1, False, 0.5, 0, 0.001, "countUp", 0, S60, 4)
run("count_up_circular", "InterpolatorNG", "Circular", 0, 1, False, 0.375, 0, 0.001, "countUp", 0, S60, 4)
run("round_60hz", "InterpolatorNG", "Linear", 0, 1, False, 1e-5, 0, 1e-6, "setGoal", 1.5e-6, S60, 2)
run("round_30hz", "InterpolatorNG", "Linear", 0, 1, False, 1e-5, 0, 1e-6, "setGoal", 1.5e-6, S30, 2)
run("already_set", "InterpolatorNG", "Linear", 0, 1, False, 0.1, 0.5, 0.001, "setGoal", 0.5, S60, 1)
run("idle_near_snaps", "InterpolatorNG", "Linear", 0, 1, False, 0.1, 0.5, 0.001, "setGoal", 0.5005, S60, 1)
