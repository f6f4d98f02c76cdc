# The animated spring's body in float32 (numpy), step by step as the body
# does it: a target above the position is taken at once with no speed;
# towards a lower one the position falls by e h + a h^2 / 2 per step of h
# (e the fall speed, growing by a h), and the push speed grows by
# sqrt(a) k h (k the strength); the step that reaches the target (the
# time the fall still needs is at most h) ends there, the fall speed 0 and
# the push grown by sqrt(a) k times that time; the next step, the target
# not below the position, sets the push to 0.
#
# Prints the operations for SpringTest.cpp, one a line, numbers as
# float.hex:
#   target <p> | strength <k> | acceleration <a> | step <h> = <position> <push> <fall>
import numpy as np

np.seterr(all="ignore")
f = np.float32


class Spring:
    def __init__(self):
        self.strength, self.acceleration = f(3), f(16)  # the skeleton sets the strength 3
        self.target = self.position = self.push = self.fall = f(0)

    def set_target(self, p):
        self.target = f(p)
        if self.target > self.position:
            self.position, self.push, self.fall = self.target, f(0), f(0)

    def time_to_target(self):
        distance = self.position - self.target
        v, a = self.fall, self.acceleration
        if a != f(0):
            d = v * v + f(2) * a * distance
            if d >= f(0):
                t = (np.sqrt(d) - v) / a
                if t >= f(0):
                    return t
        elif v > f(0):
            return distance / v
        return f(np.inf)

    def step(self, h):
        h = f(h)
        if self.target < self.position:
            t = self.time_to_target()
            used = h
            if h >= t:
                self.position, self.fall, used = self.target, f(0), t
            else:
                self.position = self.position - (h * self.fall + h * h * self.acceleration * f(0.5))
                self.fall = self.fall + h * self.acceleration
            a = self.acceleration if self.acceleration > f(0) else f(0)
            self.push = self.push + np.sqrt(a) * used * self.strength
        else:
            self.position, self.push, self.fall = self.target, f(0), f(0)


def x(v):
    return float(f(v)).hex()


s = Spring()
h = f(0.001)


def steps(n):
    for _ in range(n):
        s.step(h)
        print("step", x(h), "=", x(s.position), x(s.push), x(s.fall))


def op(name, value):
    if name == "target":
        s.set_target(value)
    elif name == "strength":
        s.strength = f(value)
    else:
        s.acceleration = f(value)
    print(name, x(value))


op("target", 1.0)    # pulled back at once
steps(2)
op("target", 0.0)    # released from rest
steps(100)
op("target", 0.6)    # a new lower target: the fall goes on at its speed
steps(20)
op("strength", 2.5)  # the running body takes new tuning
op("acceleration", 25.0)
steps(200)           # arrives, keeps its push for that step, then 0
op("target", 0.9)    # above: a jump, no speed
steps(3)
op("target", 0.3)
steps(300)
