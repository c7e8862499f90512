#!/usr/bin/env python3
"""Writes large Zorv scripts and the equivalent Lua programs for the compile
speed benchmark: many small functions with loops, switches and calls.

Usage: generate.py LINES PARTS OUTDIR
       generate.py --functions N OUTDIR
Writes OUTDIR/partN.zos and OUTDIR/partN.lua (N = 1..PARTS), LINES lines of
Zorv in all; or one script OUTDIR/part1.zos (and .lua) of N functions. An image's code section holds at most 64 KiB, about 5,000 lines
of this code, so a large program is compiled as several scripts.
Prints the total line counts of the Zorv and the Lua files.
"""
import os
import sys


def zorv_function(n):
    callee = f"f{n - 1}(s, 1)" if n > 0 else "s + 1"
    return f"""// function {n}
var f{n}(var a, var b)
{{
    var i = 0, s = {n % 97};
    for (i = 0; i < a; i++) {{
        switch (i % 4) {{
        case 0:
            s += b;
            break;
        case 1:
            s -= 1;
            break;
        case 2:
            s = s * 3;
            break;
        default:
            s++;
            break;
        }}
    }}
    while (s > 1000)
        s = s / 2;
    if (s == b)
        return {callee};
    return s;
}}

""".splitlines(keepends=True)


def lua_function(n):
    callee = f"f{n - 1}(s, 1)" if n > 0 else "s + 1"
    return f"""-- function {n}
function f{n}(a, b)
    local s = {n % 97}
    for i = 0, a - 1 do
        local k = i % 4
        if k == 0 then
            s = s + b
        elseif k == 1 then
            s = s - 1
        elseif k == 2 then
            s = s * 3
        else
            s = s + 1
        end
    end
    while s > 1000 do
        s = s // 2
    end
    if s == b then
        return {callee}
    end
    return s
end

""".splitlines(keepends=True)


def write_part(target, zos_path, lua_path, functions=None):
    zorv, lua = [], []
    n = 0
    while (len(zorv) < target - 6) if functions is None else (n < functions):
        zorv += zorv_function(n)
        lua += lua_function(n)
        n += 1
    zorv += ["var main()\n", "{\n", f"    return f{n - 1}(8, 2);\n", "}\n"]
    lua += [f"return f{n - 1}(8, 2)\n"]
    with open(zos_path, "w") as f:
        f.writelines(zorv)
    with open(lua_path, "w") as f:
        f.writelines(lua)
    return len(zorv), len(lua)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    if sys.argv[1] == "--functions":
        functions, out = int(sys.argv[2]), sys.argv[3]
        os.makedirs(out, exist_ok=True)
        print(*write_part(0, os.path.join(out, "part1.zos"), os.path.join(out, "part1.lua"), functions))
        return
    lines, parts, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    os.makedirs(out, exist_ok=True)
    total_zorv = total_lua = 0
    for part in range(1, parts + 1):
        z, l = write_part(lines // parts, os.path.join(out, f"part{part}.zos"), os.path.join(out, f"part{part}.lua"))
        total_zorv += z
        total_lua += l
    print(total_zorv, total_lua)


if __name__ == "__main__":
    main()
