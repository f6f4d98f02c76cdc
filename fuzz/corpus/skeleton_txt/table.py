# fuzz seed
def build():
    setupTypeTable([
        "FuzzNode",
        'FuzzOther',
        "FuzzNodeX4",
    ])
    bd = Seed
    a = obj(0, "A")
    b = obj(2, "B")
    o = obj(1, "Other one")
    a.Speed = -1.5
    a.Count = 12
    a.On = True
    a.Label = "Lamp, 1"
    a.Text = 'Hi'
    a.Link = o
    a.Peer = b
    a.Mode = "QUEUE"
    a.Targets = "{ a , b }"
    a.Numbers = "{ 1 , -2 }"
    b.Gain3 = .5
    b.Peer = o
    a.connect("out", b, "In")
    a.connect("outs1", b, "Set2")
    o.connect("out", a, "In")
    b.connect("out", o, "Nope")
    return bd
