# An independent model of the host controller's slot rules, for the slot
# timeline tests (LampFxTest.cpp). A slot is written with (on time, off
# time, count, lit at the start, start delay, keep); each frame of dt then:
#   1. a delay above 0 is reduced by dt; reaching 0 or below, the time
#      becomes the overshoot minus dt, the delay 0, the lit flag flips and
#      the slot becomes active; still above 0, the slot waits this frame;
#   2. a slot whose delay is not 0 waits;
#   3. a count other than 0: the time grows by dt, then while the count is
#      not 0, a lit slot whose time reached the on time goes dark (time -=
#      on time, count -= 1), a dark one whose time reached the off time
#      lights (time -= off time, count -= 1); otherwise the loop stops;
#   4. a count of 0: the slot's activity becomes its keep flag.
# timeline(slots, frames) prints one line per frame: "lit active count" for
# each slot, slots separated by ";".


class Slot:
    def __init__(self, on, off, count, is_on, delay, keep):
        self.on, self.off, self.count, self.keep = on, off, count, keep
        self.time = 0.0
        if delay != 0:
            self.active = False
            self.lit = not is_on
        else:
            self.lit = is_on
            self.active = True
        self.delay = delay

    def step(self, dt):
        if self.delay > 0:
            self.delay -= dt
            if self.delay > 0:
                return
            self.time = -self.delay - dt
            self.delay = 0.0
            self.lit = not self.lit
            self.active = True
        if self.delay != 0:
            return
        if self.count != 0:
            self.time += dt
            while self.count != 0:
                if self.lit and self.time >= self.on:
                    self.lit = False
                    self.time -= self.on
                elif not self.lit and self.time >= self.off:
                    self.lit = True
                    self.time -= self.off
                else:
                    break
                self.count -= 1
        if self.count == 0:
            self.active = self.keep

    def text(self):
        return "%d %d %d" % (self.lit, self.active, self.count)


def timeline(slots, frames):
    out = []
    for dt in frames:
        for s in slots:
            s.step(dt)
        out.append(";".join(s.text() for s in slots))
    print("\n".join(out))
