# fuzz seed: every signal of one typed object wired to every slot of
# another; pairs of different value types are refused connections
def build():
    setupTypeTable([
        "FuzzTyped",
        "FuzzNode",
        'FuzzOther',
    ])
    bd = Typed
    s = obj(0, "s")
    t = obj(0, "t")
    n = obj(1, "n")
    o = obj(2, "o")
    n.Link = t
    n.Peer = n
    n.Gain1 = 2.5
    s.connect("pulse", t, "Pulse")
    s.connect("pulse", t, "Flag")
    s.connect("pulse", t, "Number")
    s.connect("pulse", t, "Amount")
    s.connect("pulse", t, "Words")
    s.connect("pulse", t, "Any")
    s.connect("flag", t, "Pulse")
    s.connect("flag", t, "Flag")
    s.connect("flag", t, "Number")
    s.connect("flag", t, "Amount")
    s.connect("flag", t, "Words")
    s.connect("flag", t, "Any")
    s.connect("number", t, "Pulse")
    s.connect("number", t, "Flag")
    s.connect("number", t, "Number")
    s.connect("number", t, "Amount")
    s.connect("number", t, "Words")
    s.connect("number", t, "Any")
    s.connect("amount", t, "Pulse")
    s.connect("amount", t, "Flag")
    s.connect("amount", t, "Number")
    s.connect("amount", t, "Amount")
    s.connect("amount", t, "Words")
    s.connect("amount", t, "Any")
    s.connect("words", t, "Pulse")
    s.connect("words", t, "Flag")
    s.connect("words", t, "Number")
    s.connect("words", t, "Amount")
    s.connect("words", t, "Words")
    s.connect("words", t, "Any")
    n.connect("out", t, "Flag")
    n.connect("outs0", t, "Flag")
    n.connect("outs1", t, "Words")
    t.connect("number", n, "In")
    t.connect("flag", n, "Set1")
    t.connect("words", n, "In")
    t.connect("amount", n, "Set2")
    t.connect("pulse", o, "In")
    o.connect("out", t, "Any")
    o.connect("out", s, "Amount")
    t.connect("words", t, "Words")
    return bd
