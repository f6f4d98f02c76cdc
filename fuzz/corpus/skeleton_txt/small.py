setupTypeTable([
"FuzzNode",
])
x = obj(0, "")
x.connect("out", x, "In")
x.Gain0 = 2.