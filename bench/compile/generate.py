#!/usr/bin/env python3
"""Writes a large Zorv script and the equivalent Lua program for the compile
speed benchmark: many small functions with loops, switches and calls.

Usage: generate.py LINES OUT.zos OUT.lua
Prints the line counts of the two files.
"""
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


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    target = int(sys.argv[1])
    zorv, lua = [], []
    n = 0
    while len(zorv) < target - 6:
        zorv += zorv_function(n)
        lua += lua_function(n)
        n += 1
    zorv += ["var main()\n", "{\n", f"    return f{n - 1}(8, 2);\n", "}\n"]
    lua += [f"return f{n - 1}(8, 2)\n"]
    with open(sys.argv[2], "w") as f:
        f.writelines(zorv)
    with open(sys.argv[3], "w") as f:
        f.writelines(lua)
    print(len(zorv), len(lua))


if __name__ == "__main__":
    main()
