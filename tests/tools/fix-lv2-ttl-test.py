#!/usr/bin/env python3
"""tools/fix-lv2-ttl on the TTL files JUCE wrote for the built bundle (kept by the build before
mending), on those files as JUCE might write them otherwise, and on a bundle already mended.
Usage: fix-lv2-ttl-test.py tools/fix-lv2-ttl folder-of-JUCE's-files bundle
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from importlib.machinery import SourceFileLoader
from importlib.util import module_from_spec, spec_from_loader
from pathlib import Path

SCRIPT, FRESH, BUNDLE = sys.argv[1:4]
FILES = ("dsp.ttl", "manifest.ttl", "ui.ttl")
loader = SourceFileLoader("fix_lv2_ttl", SCRIPT)
fix = module_from_spec(spec_from_loader(loader.name, loader))
loader.exec_module(fix)


def read(folder):
    return {name: Path(folder, name).read_text(encoding="utf-8") for name in FILES}


class Bundle(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def copy(self, source, edit=None, name=None):
        for file in FILES:
            text = Path(source, file).read_text(encoding="utf-8")
            if file == name:
                edited = edit(text)
                self.assertNotEqual(edited, text, "the edit changes nothing in " + file)
                text = edited
            Path(self.folder, file).write_text(text, encoding="utf-8")

    def run_script(self):
        return subprocess.run(
            [sys.executable, SCRIPT] + [os.path.join(self.folder, f) for f in FILES],
            capture_output=True,
            text=True,
        )

    def test_fresh_files_are_mended_once(self):
        for text in read(FRESH).values():
            self.assertFalse(text.startswith(fix.MARK), "the build kept mended files, not JUCE's")
        self.copy(FRESH)
        self.assertEqual(self.run_script().returncode, 0)
        mended = read(self.folder)
        self.assertNotEqual(mended, read(FRESH))
        self.assertEqual(self.run_script().returncode, 0)
        self.assertEqual(read(self.folder), mended)

    def test_the_built_bundle_is_left_as_it_is(self):
        self.copy(BUNDLE)
        self.assertEqual(self.run_script().returncode, 0)
        self.assertEqual(read(self.folder), read(BUNDLE))

    # JUCE's files with the statement one rule mends left out: the script stops, names the rule,
    # and writes no file.
    def test_a_rule_that_finds_nothing_stops_the_script(self):
        cases = [
            ("choice_points_in_real_units", "dsp.ttl",
             lambda t: re.sub(r" ;\n\tlv2:scalePoint \[.*?\n\t\] \.", " .", t, flags=re.S)),
            ("no_port_properties_on_parameters", "dsp.ttl",
             lambda t: re.sub(r"\n\tlv2:portProperty [^\n]*;", "", t)),
            ("plugin_is_a_project", "dsp.ttl",
             lambda t: re.sub(r"\n\tdoap:maintainer \[.*?\n\t\] ;", "", t, flags=re.S)),
            ("no_empty_mbox", "dsp.ttl", lambda t: t.replace("\n\t\tfoaf:mbox <> ;", "")),
            ("no_nameless_presets", "manifest.ttl", lambda t: re.sub(r"\n\n[^\n]*:preset1>\n.*", "\n", t, flags=re.S)),
            ("no_user_resize_is_no_extension_data", "ui.ttl", lambda t: t.replace("\n\t\tui:noUserResize ,", "")),
            ("options_interface_is_no_feature", "ui.ttl",
             lambda t: t.replace("ui:resize ,\n\t\topts:interface ,", "ui:resize ,")),
        ]
        for rule, name, edit in cases:
            with self.subTest(rule=rule):
                self.copy(FRESH, edit, name)
                before = read(self.folder)
                result = self.run_script()
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(rule, result.stderr)
                self.assertIn(name, result.stderr)
                self.assertEqual(read(self.folder), before)


# A statement keeps its end when the object left out was the last of the last predicate.
class DropFromList(unittest.TestCase):
    def test_statements_stay_whole(self):
        head = "<u>\n\ta lv2:Plugin ;\n\tlv2:optionalFeature"
        cases = [
            (head + "\n\t\topts:interface ;\n\tlv2:binary <l.so> .\n", "<u>\n\ta lv2:Plugin ;\n\tlv2:binary <l.so> .\n"),
            (head + "\n\t\topts:interface .\n", "<u>\n\ta lv2:Plugin .\n"),
            (head + " opts:interface.\n", "<u>\n\ta lv2:Plugin .\n"),
            (head + "\n\t\topts:interface ,\n\t\t<http://a.example/b.c> .\n", head + "\n\t\t<http://a.example/b.c> .\n"),
            (head + "\n\t\tui:resize ,\n\t\topts:interface ;\n\tlv2:binary <l.so> .\n",
             head + "\n\t\tui:resize ;\n\tlv2:binary <l.so> .\n"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(fix.drop_from_list(text, "lv2:optionalFeature", "opts:interface"), expected)

    def test_a_statement_left_with_no_predicate_is_refused(self):
        with self.assertRaises(fix.MendError):
            fix.drop_from_list("<u>\n\tlv2:optionalFeature opts:interface .\n", "lv2:optionalFeature", "opts:interface")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
