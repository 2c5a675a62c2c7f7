#!/usr/bin/python3
"""Holds our graphics layer's public interface against a real LVGL tree.

Usage: api_check.py OURS_DIR REAL_DIR LV_CONF KNOWN_DIFFERENCES [CLANGXX]

Both libraries' lvgl.h are parsed as C++17 by clang (its JSON syntax tree)
with the same lv_conf.h (CLANGXX, clang++ unless given). For every lv_/LV_ name that our lvgl.h declares,
the real lvgl.h must declare it the same way: functions and variables with
the same type, typedefs naming the same type (an enum stays an enum, an
integer an integer), enumerators in an enum of the same type with the same
value, structs with the same fields (or opaque in both), macros defined in
both. Code that does not compile against the real library then does not
compile against ours either.

Each line of KNOWN_DIFFERENCES is a difference as printed here (a
shell-style pattern), with a comment saying why it stays; any other
difference, or a listed one that matches nothing, fails the check.
"""
import fnmatch
import json
import re
import subprocess
import sys


def norm(t):
    t = re.sub(r"\b(struct|union|enum) _?(lv_\w+)", r"\2", t)
    t = re.sub(r"\b_(lv_\w+)", r"\1", t)
    t = re.sub(r"\((unnamed|anonymous) (\w+) at [^)]*\)", r"(unnamed \2)", t)
    return t


def value(n):
    if n.get("kind") in ("ConstantExpr", "IntegerLiteral") and "value" in n:
        return int(n["value"])
    for c in n.get("inner", []):
        v = value(c)
        if v is not None:
            return v
    return None


def fields(rec):
    return [f"{c.get('name', '')}: {norm(c['type']['qualType'])}"
            for c in rec.get("inner", []) if c.get("kind") == "FieldDecl"]


def declarations(clang, include_args, conf_args):
    """name -> description of every lv_/LV_ declaration and macro of lvgl.h."""
    src = '#include "lvgl.h"\n'
    cmd = [clang, "-std=c++17", "-x", "c++", "-fsyntax-only", *include_args, *conf_args, "-"]
    ast = json.loads(subprocess.run(cmd[:-1] + ["-Xclang", "-ast-dump=json", "-"], input=src,
                                    capture_output=True, text=True, check=True).stdout)
    out = {}
    records = {}
    anonymous = None

    def walk(n):
        nonlocal anonymous
        kind, name = n.get("kind"), n.get("name", "")
        if kind in ("FunctionDecl", "VarDecl") and name.startswith("lv_"):
            out[name] = f"{'function' if kind == 'FunctionDecl' else 'variable'} {norm(n['type']['qualType'])}"
        elif kind == "CXXRecordDecl" and n.get("completeDefinition"):
            if name:
                records[norm(name)] = fields(n)
            else:
                anonymous = fields(n)
        elif kind == "TypedefDecl" and name.startswith("lv_"):
            t = n["type"]
            target = norm(t.get("desugaredQualType", t["qualType"]))
            if anonymous is not None:  # typedef struct { ... } name;
                records[name] = anonymous
                target = name
            out[name] = f"typedef {target}"
        elif kind == "EnumDecl":
            last = -1
            for c in n.get("inner", []):
                if c.get("kind") == "EnumConstantDecl":
                    v = value(c)
                    last = v if v is not None else last + 1
                    out[c["name"]] = f"enumerator of {norm(c['type']['qualType'])} = {last}"
        if kind != "CXXRecordDecl" or name:
            anonymous = None
        if kind in ("TranslationUnitDecl", "LinkageSpecDecl"):
            for c in n.get("inner", []):
                walk(c)

    walk(ast)
    for name, fl in records.items():
        if name.startswith("lv_"):
            out["struct " + name] = "fields {" + "; ".join(fl) + "}"
    macros = subprocess.run([clang, "-std=c++17", "-x", "c++", "-E", "-dM", *include_args, *conf_args, "-"],
                            input=src, capture_output=True, text=True, check=True).stdout
    for m in re.finditer(r"^#define ((?:lv|LV)_\w+)", macros, re.M):
        out.setdefault("macro " + m.group(1), "macro")
    return out


def main(argv):
    ours_dir, real_dir, conf, known_path = argv[1:5]
    clang = argv[5] if len(argv) > 5 else "clang++"
    both = ["-DLV_LVGL_H_INCLUDE_SIMPLE=1", "-DLV_CONF_INCLUDE_SIMPLE=1", "-DLV_USE_SDL=1"]
    ours = declarations(clang, [f"-I{ours_dir}", f"-I{ours_dir}/.."], both)
    real = declarations(clang, [f"-I{real_dir}"], both + [f"-DLV_CONF_PATH={conf}"])
    found = set()
    for name in sorted(ours):
        if name not in real:
            found.add(f"{name}: only ours")
        elif ours[name] != real[name]:
            found.add(f"{name}: ours {ours[name]}, LVGL {real[name]}")
    known = []
    for line in open(known_path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            known.append(line)
    bad = False
    for d in sorted(found):
        if not any(fnmatch.fnmatchcase(d, k) for k in known):
            print("differs:", d)
            bad = True
    for k in known:
        if not any(fnmatch.fnmatchcase(d, k) for d in found):
            print("listed but no longer differs:", k)
            bad = True
    print(f"api_check: {len(ours)} declarations compared, {len(found)} differences, {len(known)} known")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
