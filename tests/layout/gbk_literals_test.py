#!/usr/bin/env python3
"""tools/gbk_literals.py: --fix gives the same bytes as the GBK execution character set did,
with the text beside them, and --check finds what breaks the rule."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import gbk_literals as tool  # noqa: E402

# Every literal of this program is printed as hex; the program is built once as written with
# GBK as the execution character set, once after --fix without it.
PROGRAM = r'''#include <cstdio>
#include <cstring>
#define U8(s) u8"" s
#define SHOW(s) show(s, sizeof(s) - 1)
void show(const void* p, size_t n) {
  for (size_t i = 0; i < n; i++) printf("%02X", static_cast<const unsigned char*>(p)[i]);
  printf("\n");
}
#define TWO(a) \
  SHOW("二" a)   \
  ;
int main() {
  SHOW("中文");
  SHOW("时1分a");  // a digit and a letter right after a character
  SHOW("\u4E2D\x41" "中F");
  SHOW(R"({"名":"a\b"})");
  SHOW(R"x(第一行
第二行 "q")x");
  SHOW(U8("上传"));
  SHOW(u8"" "中");
  SHOW("\r\n当前时间：\r\n");  // an existing note
  SHOW("乗俓\\");
  TWO("三")
  const char* list[] = {
      "输出日志", "发送好友消息",
  };
  show(list[0], strlen(list[0]));
  show(list[1], strlen(list[1]));
  int c = '中';
  show(&c, sizeof c);
  int n = 1'000;
  show(&n, sizeof n);
}
'''


def compile_and_run(source, flags, workdir, name):
    src = os.path.join(workdir, name + ".cpp")
    exe = os.path.join(workdir, name)
    with open(src, "w", encoding="utf-8") as f:
        f.write(source)
    subprocess.run(["g++", "-std=c++20", "-w"] + flags + [src, "-o", exe], check=True)
    return subprocess.run([exe], check=True, capture_output=True, text=True).stdout


class Fix(unittest.TestCase):
    def test_same_bytes_without_the_gbk_execution_character_set(self):
        if shutil.which("g++") is None:
            self.skipTest("no g++")
        fixed, problems = tool.fix_text(PROGRAM, "program.cpp")
        self.assertEqual(problems, [])
        with tempfile.TemporaryDirectory() as d:
            want = compile_and_run(PROGRAM, ["-fexec-charset=GBK"], d, "before")
            got = compile_and_run(fixed, [], d, "after")
        self.assertEqual(got, want)
        self.assertEqual(tool.check_text(fixed, "program.cpp"), [])

    def test_forms(self):
        rows = [
            ('a = "中文";', 'a = "\\xD6\\xD0\\xCE\\xC4";  // 中文'),
            ('a = "时1";', 'a = "\\xCA\\xB1" "1";  // 时1'),
            ("c = '中1';", "c = '\\xD6\\3201';  // 中1"),  # a character literal cannot split
            ('f("中");  // note', 'f("\\xD6\\xD0");  // 中; note'),
            ('f("中 ");', 'f("\\xD6\\xD0 ");  // "中 "'),
            ('a = "\\u4E2D";', 'a = "\\xD6\\xD0";  // 中'),
            ('a = R"(中"\\)";', 'a = "\\xD6\\xD0\\"\\\\";  // "中"\\"'),
            ('a = R"(中\n文)";', 'a = "\\xD6\\xD0\\n"  // 中\n"\\xCE\\xC4";  // 文'),
            ('#define X(a) \\\n  f("中", a)', '// 中\n#define X(a) \\\n  f("\\xD6\\xD0", a)'),
            ('/* 1 */ "中", "文",',
             '/* 1 */ "\\xD6\\xD0",  // 中\n        "\\xCE\\xC4",  // 文'),
            ('{f("\\x81\\x5C"), "名"}', '{f("\\x81\\x5C"), "\\xC3\\xFB"}  // 乗 名'),
            ('a = u8"中" u"中" L"中" u8"" "中";', None),
            ('#define W(s) L"" s\nW("中");', None),
            ('// "中"\n/* "中" */', None),
        ]
        for source, want in rows:
            with self.subTest(source=source):
                fixed, problems = tool.fix_text(source)
                self.assertEqual(problems, [])
                self.assertEqual(fixed, source if want is None else want)
                self.assertEqual(tool.fix_text(fixed)[0], fixed, "a second run changes nothing")

    def test_host_function_rows_get_their_gbk_names(self):
        rows = "KS_HOST_FN(输出日志, t, own, t)\nKS_HOST_FN(SilkDecode, y, own, t)\n"
        fixed, _ = tool.fix_text(rows, "api/host_functions.def")
        self.assertEqual(fixed,
                         'KS_HOST_FN(输出日志, "\\xCA\\xE4\\xB3\\xF6\\xC8\\xD5\\xD6\\xBE", '
                         't, own, t)\n'
                         'KS_HOST_FN(SilkDecode, "SilkDecode", y, own, t)\n')
        self.assertEqual(tool.fix_text(fixed, "api/host_functions.def")[0], fixed)
        self.assertEqual(tool.check_text(fixed, "api/host_functions.def"), [])
        self.assertEqual(len(tool.check_text(rows, "api/host_functions.def")), 2)
        wrong = fixed.replace("\\xBE", "\\xBF")
        self.assertEqual(len(tool.check_text(wrong, "api/host_functions.def")), 1)


class Check(unittest.TestCase):
    def test_findings(self):
        rows = [
            ('a = "中";', 1),  # text outside ASCII
            ('a = "\\u4E2D";', 1),
            ('a = "\\xCA\\xB1";  // 时', 0),
            ('a = "\\xCA\\xB1";  // 分', 1),  # the comment says another word
            ('a = "\\xCA\\xB1" "1";  // 时1', 0),
            ('a = "\\xCA\\xB1";', 0),  # no comment to judge
            ('a = "\\x81\\x20";  // 分', 0),  # bytes, not text
            ('// 时\na = "\\xB7\\xD6";', 0),  # only a trailing comment speaks for a line
            ('a = "\\xD6\\xD0"\n    "\\xCE\\xC4";  // 中文', 0),  # one string, one comment
            ('a = "\\xD6\\xD0"  // 中\n    "\\xCE\\xC4";  // 文', 0),
            ('x = f("\\xD6\\xD0", "\\xCE\\xC4");  // 中文 and 文', 0),
            ('// 时\n#define X \\\n  "\\xB7\\xD6"', 1),
            ('a = u8"中";', 0),
            ('#define W(s) u8"" s\nW("中");', 0),
        ]
        for source, count in rows:
            with self.subTest(source=source):
                self.assertEqual(len(tool.check_text(source, "x.cpp")), count,
                                 tool.check_text(source, "x.cpp"))

    def test_tree_walk_leaves_out_builds_and_the_linker_def(self):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in [("a/x.cpp", 'a = "中";'), ("build/y.cpp", 'a = "中";'),
                              ("build-asan/y.h", 'a = "中";'), ("a/z.txt", 'a = "中";')]:
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            os.makedirs(os.path.join(root, "plugin"))
            with open(os.path.join(root, "plugin", "Kestrune.def"), "wb") as f:
                f.write(b"EXPORTS\n  \xB3\xF5\xCA\xBC\xBB\xAF\n")
            self.assertEqual([rel for _, rel in tool.source_files(root)], ["a/x.cpp"])
            out = subprocess.run([sys.executable, tool.__file__, "--check", root],
                                 capture_output=True, text=True)
            self.assertEqual(out.returncode, 1)
            self.assertIn("a/x.cpp:1:", out.stdout)


if __name__ == "__main__":
    unittest.main()
