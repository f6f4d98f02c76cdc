setupTypeTable([
    "Font",
    "DMInterface",
    "Message",
    "BallManager",
])
font = obj(0, "font")
font.font_file = "demo.dmf"
font.space1 = -2147483649
font.space2 = 9223372036854775807
dmi = obj(1, "dmi")
msg = obj(2, "msg")
msg.Font = font
bm = obj(3, "bm")
