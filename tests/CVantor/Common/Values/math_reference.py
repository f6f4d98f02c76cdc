# Expected results of the arithmetic objects, with C semantics: truncating
# division (math.trunc), the remainder with the dividend's sign, wrap by
# masking to 64 bits; the integer powers through single precision (powf,
# + 0.5 in float, floor, saturated to 32 bits); float results rounded
# through struct.pack('f'), remainders from math.fmod, logarithms from
# math.log in double.
#
# Prints the rows of MathTest.cpp's tables:
#   {"<class>", <const>, "<slot>", <input>, <outcome>, <result>},
import math
import struct

M64 = (1 << 64) - 1


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def wrap(v):
    v &= M64
    return v - (1 << 64) if v >> 63 else v


def trunc_quotient(a, b):
    # exact integers: math.trunc of the true quotient
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def idiv(a, b):
    return wrap(trunc_quotient(a, b))


def imod(a, b):
    return wrap(a - b * trunc_quotient(a, b))


def ipow(base, exponent):
    b, e = f32(float(base)), f32(float(exponent))
    try:
        p = f32(math.pow(b, e))
    except (ValueError, ZeroDivisionError):  # 0 to a negative power
        p = math.inf
    except OverflowError:
        p = math.inf
    r = math.floor(f32(p + 0.5)) if math.isfinite(p) else p
    if r >= 2147483647:
        return 2147483647
    if r <= -2147483648:
        return -2147483648
    return int(r)


def int_op(slot, x, c):
    ops = {
        "add": lambda: wrap(x + c),
        "sub": lambda: wrap(x - c),
        "inv_sub": lambda: wrap(c - x),
        "mul": lambda: wrap(x * c),
        "div": lambda: None if c == 0 else idiv(x, c),
        "inv_div": lambda: None if x == 0 else idiv(c, x),
        "mod": lambda: None if c == 0 else imod(x, c),
        "inv_mod": lambda: None if x == 0 else imod(c, x),
        "pow": lambda: ipow(x, c),
        "inv_pow": lambda: ipow(c, x),
        "abs": lambda: wrap(abs(x)),
    }
    return ops[slot]()


def float_op(slot, x, c):
    x, c = f32(x), f32(c)
    if slot == "log_const":
        if not (c > 0 and x > 0):
            return "unknownOperation"
        lc = math.log(c)
        lx = math.log(x)
        if lc == 0:
            return math.nan if lx == 0 else math.copysign(math.inf, lx)
        return f32(lx / lc)
    if slot in ("mod", "div") and c == 0 or slot in ("inv_mod", "inv_div") and x == 0:
        return "divisionByZero"
    if slot == "mod":
        return f32(math.fmod(x, c)) if not math.isnan(c) else math.nan
    if slot == "inv_mod":
        return f32(math.fmod(c, x))
    if slot == "div":
        return f32(x / c) if not math.isnan(c) else math.nan
    if slot == "abs":
        return abs(x)
    raise ValueError(slot)


I64_MIN = -(1 << 63)
INT_ROWS = [
    ("ConstMathINT", 5, "add", 3), ("ConstMathINT", 5, "sub", 3), ("ConstMathINT", 5, "inv_sub", 3),
    ("ConstMathINT", 5, "mul", -3), ("ConstMathINT", 5, "div", 17), ("ConstMathINT", 5, "inv_div", 2),
    ("ConstMathINT", 5, "mod", 17), ("ConstMathINT", 5, "mod", -17), ("ConstMathINT", 5, "inv_mod", 3),
    ("ConstMathINT", 5, "pow", 2), ("ConstMathINT", 5, "inv_pow", 2), ("ConstMathINT", 5, "abs", -7),
    ("BaseMathINT", 0, "div", 9), ("BaseMathINT", 0, "mod", 9), ("BaseMathINT", 0, "inv_div", 7),
    ("BaseMathINT", 0, "inv_mod", 7), ("BaseMathINT", 0, "inv_div", 0), ("BaseMathINT", 0, "inv_mod", 0),
    ("BaseMathINT", 3, "pow", -2), ("BaseMathINT", 3, "pow", 2000), ("BaseMathINT", -1, "pow", 2),
    ("BaseMathINT", -1, "pow", 0), ("BaseMathINT", -1, "inv_pow", 0), ("BaseMathINT", 2, "inv_pow", -1),
    ("BaseMathINT", 4, "inv_pow", -1), ("BaseMathINT", -3, "div", 7), ("BaseMathINT", 2, "div", -7),
    ("BaseMathINT", 3, "mod", -7), ("BaseMathINT", -3, "mod", 7),
    ("BaseMathINT", 1, "add", (1 << 63) - 1), ("BaseMathINT", 3, "mul", 1 << 62),
    ("BaseMathINT", -1, "abs", I64_MIN), ("BaseMathINT", -1, "div", I64_MIN), ("BaseMathINT", -1, "mod", I64_MIN),
    ("BaseMathINT", I64_MIN, "inv_div", -1), ("BaseMathINT", I64_MIN, "inv_mod", -1),
]


def c_int(v):
    return "kMin64" if v == I64_MIN else f"{v}"


print("// integer rows")
for cls, c, slot, x in INT_ROWS:
    r = int_op(slot, x, c)
    outcome = "kDivisionByZero" if r is None else "kOutput"
    print(f'{{"{cls}", {c_int(c)}, "{slot}", {c_int(x)}, {outcome}, {c_int(r or 0)}}},')

NAN = math.nan
FLOAT_ROWS = [
    ("BaseMathFLOAT", 0.0, "div", 3.0), ("BaseMathFLOAT", 0.0, "mod", 3.0),
    ("BaseMathFLOAT", -0.0, "div", 3.0), ("BaseMathFLOAT", -0.0, "mod", 3.0),
    ("BaseMathFLOAT", NAN, "div", 3.0), ("BaseMathFLOAT", NAN, "mod", 3.0),
    ("BaseMathFLOAT", 2.0, "inv_div", -0.0), ("BaseMathFLOAT", 2.0, "inv_mod", 0.0),
    ("ConstMathFLOAT", 2.0, "log_const", 8.0), ("ConstMathFLOAT", 2.0, "log_const", 0.0),
    ("ConstMathFLOAT", 2.0, "log_const", -1.0), ("BaseMathFLOAT", 2.0, "log_const", NAN),
    ("BaseMathFLOAT", 0.0, "log_const", 8.0), ("BaseMathFLOAT", 10.0, "log_const", 2.0),
    ("BaseMathFLOAT", 2.0, "mod", -5.5), ("BaseMathFLOAT", 2.0, "mod", 5.5), ("BaseMathFLOAT", -2.0, "mod", 5.5),
    ("BaseMathFLOAT", 2.0, "inv_mod", 0.75), ("BaseMathFLOAT", 0.1, "mod", 1.0),
    ("BaseMathFLOAT", 2.0, "abs", -0.0), ("BaseMathFLOAT", 2.0, "abs", -2.5),
    ("BaseMathFLOAT", 1.0, "log_const", 8.0), ("BaseMathFLOAT", 1.0, "log_const", 0.5),
    ("BaseMathFLOAT", 1.0, "log_const", 1.0),
]


def c_float(v):
    if math.isnan(v):
        return "kNaN"
    if math.isinf(v):
        return "kInf" if v > 0 else "-kInf"
    return ("-" if math.copysign(1, v) < 0 and v == 0 else "") + f"{abs(v).hex()}f" if v == 0 else f"{v.hex()}f"


print("// float rows")
for cls, c, slot, x in FLOAT_ROWS:
    r = float_op(slot, x, c)
    if isinstance(r, str):
        outcome, r = "k" + r[0].upper() + r[1:], 0.0
    else:
        outcome = "kOutput"
    print(f'{{"{cls}", {c_float(f32(c))}, "{slot}", {c_float(f32(x))}, {outcome}, {c_float(r)}}},')
