# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""The teacher's window, started from its desktop entry's Exec line: the
teacher's code chosen at first use and asked again, then a pupil registered
with a typo is renamed and a pupil who left goes to the trash, and a
second computer's folder is added, its Léa said to be the same child and
merged into both folders, with the keyboard and the pointer as a teacher
would."""

import os
import shlex
import time

from program import Program, dark_text
from scenarios import check, scenario
from xharness import Failure, pause

HERE = os.path.dirname(os.path.abspath(__file__))
DESKTOP_ENTRY = os.path.join(HERE, os.pardir, "packaging", "calcul-mental-bilan.desktop")
WM_CLASS = "calcul-mental-bilan"
CODE = "tableau7"
CODE_FILE = os.path.join(".config", "calcul-mental", "code-enseignant.conf")

PUPIL_FILE = ("Ton niveau :\n3\nTes résultats :\n"
              "1-12-26 -> Niveau 2 : 12 points.\n2-12-26 -> Niveau 3 : 5 points.\n").encode()


def exec_line():
    """The command of the desktop entry, as a launcher would split it."""
    with open(DESKTOP_ENTRY, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith("Exec="):
                return shlex.split(line[len("Exec="):].strip())
    raise Failure("the desktop entry has no Exec line")


class TeacherWindow(Program):
    """One run of the teacher's window with a throwaway HOME."""

    def __init__(self, executable, scenario_dir, desk):
        # The built report tool lies beside the built game.
        super().__init__(os.path.join(os.path.dirname(os.path.dirname(executable)), "bilan",
                                      WM_CLASS), scenario_dir, desk)
        os.makedirs(self.data_dir)

    def start(self, codes=(CODE, CODE)):
        """Start from the menu entry and type the codes asked (at first use,
        the same code twice) before the class shows."""
        self.launch_entry()
        for code in codes:
            self.type_code(code)
        self.window = self.wait_window("the teacher's window", lambda w: w[2] > 600)
        # The window is mapped before its table is filled and painted; one
        # short name in the first row is some 50 dark pixels.
        _, x, y, _, _ = self.window
        self.desk.wait_for("the class's names in the table",
                           lambda s: s.count(x + 10, y + 105, 60, 50, dark_text) > 30)
        return self

    def launch_entry(self):
        command = exec_line()
        check(os.path.basename(command[0]) == WM_CLASS, f"the entry starts {command[0]}")
        self.window = None
        self.launch([self.executable] + command[1:])

    def type_code(self, code):
        wid, x, y, w, h = self.wait_window("the teacher's code's question", lambda g: True)
        check(w < 600, f"a window {w} pixels wide showed before the teacher's code")
        self.desk.move(x + w // 2, y + h // 4)
        self.desk.type(code)
        self.desk.key("Return")
        self.gone(wid, "the teacher's code's question")

    def close(self):
        self.desk.ask_to_close(self.window[0])
        check(self.wait_exit("closing the teacher's window") == 0, "the window ended badly")

    def wait_window(self, what, accept, timeout=20.0):
        deadline = time.monotonic() + timeout
        while True:
            if self.proc.poll() is not None:
                raise Failure(f"the window ended with status {self.proc.returncode}")
            for wid, geometry in self.desk.windows(WM_CLASS).items():
                if not geometry[4] and (self.window is None or wid != self.window[0]) \
                        and accept(geometry):
                    # A window is mapped before Qt has drawn it, and keys sent
                    # then may be lost on a loaded machine (a file box took
                    # its Return so, one time in six on two busy cores): the
                    # keys wait until its texts are drawn.
                    x, y, w, h = geometry[:4]
                    self.desk.wait_for(f"{what} drawn",
                                       lambda s: s.count(x, y, w, h, dark_text) > 50,
                                       timeout=max(1.0, deadline - time.monotonic()))
                    return (wid,) + geometry[:4]
            if time.monotonic() > deadline:
                self.desk.shot()
                raise Failure(f"after {timeout:.0f} s still waiting for {what}")
            pause(0.1)

    def gone(self, wid, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while wid in self.desk.windows(WM_CLASS):
            if time.monotonic() > deadline:
                raise Failure(f"{what} stayed open")
            pause(0.1)

    def choose(self, name):
        """Click in the names' column, then type the name: the table goes to it.
        Keys typed within the keyboard interval (0.4 s) of the last ones add to
        the same search, as Qt's views take them: a teacher's pause comes first."""
        _, x, y, _, _ = self.window
        self.desk.click(x + 40, y + 125)
        pause(0.5)
        self.desk.type(name)

    def menu(self, menu, item):
        """Open a menu of the window with Alt and its letter, then an item by its letter.
        A click beside the folders read, where it changes nothing, first gives the
        window the keyboard."""
        _, x, y, w, h = self.window
        self.desk.click(x + w - 60, y + 68)
        pause(0.3)
        self.desk.key("alt+" + menu)
        pause(0.5)
        self.desk.key(item)

    def confirm(self, what):
        """Answer "Oui" to the question: "Non" has the focus, "Oui" is the other button."""
        wid, x, y, w, h = self.wait_window(what, lambda g: True)
        self.desk.move(x + w // 2, y + h // 4)
        self.desk.key("Tab")
        self.desk.key("space")
        self.gone(wid, what)

    def wait_for(self, what, condition, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                self.desk.shot()
                raise Failure(f"after {timeout:.0f} s still waiting for {what}")
            pause(0.05)


def read(path):
    with open(path, "rb") as f:
        return f.read()


@scenario("the teacher's window from its menu entry renames a pupil and puts one in the trash")
def teacher_renames_and_removes(ctx):
    window = TeacherWindow(ctx.executable, os.path.join(ctx.out, ctx.name), ctx.desk)
    ctx.programs.append(window)
    for name in ("Tomm", "Hugo", "Jade"):
        with open(os.path.join(window.data_dir, name), "wb") as f:
            f.write(PUPIL_FILE)
    window.start()
    ctx.keep(ctx.desk.shot(), "opened")

    window.choose("Tomm")
    window.desk.key("F2")
    dialog, x, y, w, h = window.wait_window("the new name's question", lambda g: True)
    window.desk.move(x + w // 2, y + h // 4)
    window.desk.key("ctrl+a")
    window.desk.type("Tom")
    window.desk.key("Return")
    window.gone(dialog, "the new name's question")
    window.confirm("the question naming Tomm")
    tom = os.path.join(window.data_dir, "Tom")
    window.wait_for("Tomm's file under the name Tom", lambda: os.path.exists(tom))
    check(not os.path.exists(os.path.join(window.data_dir, "Tomm")), "Tomm's file is still there")
    check(read(tom) == PUPIL_FILE, f"the renamed file holds {read(tom)!r}")

    window.choose("Hugo")
    window.desk.key("Delete")
    window.confirm("the question naming Hugo")
    trashed = os.path.join(window.home, ".local", "share", "Trash", "files", "Hugo")
    window.wait_for("Hugo's file in the trash", lambda: os.path.exists(trashed))
    check(not os.path.exists(os.path.join(window.data_dir, "Hugo")), "Hugo's file is still there")
    check(read(trashed) == PUPIL_FILE, f"the trashed file holds {read(trashed)!r}")
    info = os.path.join(window.home, ".local", "share", "Trash", "info", "Hugo.trashinfo")
    check(os.path.exists(info), "the trash has no Hugo.trashinfo to restore the file from")
    check(read(os.path.join(window.data_dir, "Jade")) == PUPIL_FILE, "Jade's file changed")
    ctx.keep(ctx.desk.shot(), "done")


@scenario("the teacher's window stays closed to a wrong code and makes the next try wait")
def teacher_code_refused(ctx):
    window = TeacherWindow(ctx.executable, os.path.join(ctx.out, ctx.name), ctx.desk)
    ctx.programs.append(window)
    with open(os.path.join(window.data_dir, "Jade"), "wb") as f:
        f.write(PUPIL_FILE)
    window.start()
    window.close()
    kept = read(os.path.join(window.home, CODE_FILE))
    check(b"$argon2id$" in kept and CODE.encode() not in kept, f"the code's file holds {kept!r}")
    mode = os.stat(os.path.join(window.home, CODE_FILE)).st_mode & 0o777
    check(mode == 0o600, f"the code's file has mode {mode:o}")

    window.launch_entry()
    window.type_code("tableau8")
    refused = time.monotonic()
    box, _, _, w, _ = window.wait_window("the wait after the wrong code", lambda g: True)
    check(w < 600, "the class's window opened to a wrong code")
    ctx.keep(ctx.desk.shot(), "refused")
    window.gone(box, "the wait after the wrong code")
    check(time.monotonic() - refused > 0.8, "the next try came without waiting")
    window.type_code(CODE)
    window.window = window.wait_window("the teacher's window", lambda w: w[2] > 600)
    ctx.keep(ctx.desk.shot(), "opened")


def pupil_file(level, lines):
    return ("Ton niveau :\n%d\nTes résultats :\n" % level
            + "".join(line + "\n" for line in lines)).encode()


# Léa played up to level 11 on the first computer, and started anew on the
# second; Tom played on the first only.
LEA_PC1 = pupil_file(11, ["1-12-26 -> Niveau 9 : 12 points.", "1-12-26 -> Niveau 10 : 14 points."])
LEA_PC2 = pupil_file(2, ["2-12-26 -> Niveau 1 : 12 points."])
LEA_MERGED = pupil_file(11, ["1-12-26 -> Niveau 9 : 12 points.",
                             "1-12-26 -> Niveau 10 : 14 points.",
                             "2-12-26 -> Niveau 1 : 12 points."])


@scenario("the teacher adds a second computer's folder, says Léa is one child, and merges her")
def teacher_merges_two_computers(ctx):
    window = TeacherWindow(ctx.executable, os.path.join(ctx.out, ctx.name), ctx.desk)
    ctx.programs.append(window)
    with open(os.path.join(window.data_dir, "Léa"), "wb") as f:
        f.write(LEA_PC1)
    with open(os.path.join(window.data_dir, "Tom"), "wb") as f:
        f.write(PUPIL_FILE)
    # A copy of the second computer's home, on a key.
    second = os.path.join(window.root, "cle", "pc2")
    second_data = os.path.join(second, "Apps_Tivrel", "Eleves", "ZEKO1")
    os.makedirs(second_data)
    with open(os.path.join(second_data, "Léa"), "wb") as f:
        f.write(LEA_PC2)
    window.start()

    window.menu("f", "d")
    dialog, x, y, w, h = window.wait_window("the folder's box", lambda g: True)
    window.desk.move(x + w // 2, y + h // 2)
    window.desk.type(second)
    window.desk.key("Return")
    window.gone(dialog, "the folder's box")

    box, x, y, w, h = window.wait_window("la même élève ?", lambda g: True)
    ctx.keep(ctx.desk.shot(), "asked")
    window.desk.move(x + w // 2, y + h // 4)
    window.desk.key("alt+l")
    window.gone(box, "la même élève ?")

    # The class as the window shows it, exported as a teacher would: one
    # row for Léa, at the level her two files make.
    window.menu("f", "x")
    dialog, x, y, w, h = window.wait_window("the export's box", lambda g: True)
    window.desk.move(x + w // 2, y + h // 2)
    window.desk.key("Return")
    window.gone(dialog, "the export's box")
    exported = os.path.join(window.home, "bilan-classe.csv")
    window.wait_for("the exported table", lambda: os.path.exists(exported))
    rows = read(exported).decode("utf-8-sig").splitlines()
    lea = [row.split(";") for row in rows if row.startswith("Léa;")]
    check(len(rows) == 3 and len(lea) == 1, f"the table exported is {rows!r}")
    check(lea[0][2] == "11", f"Léa's row gives level {lea[0][2]!r}")
    ctx.keep(ctx.desk.shot(), "merged")

    window.choose("L")
    window.menu("l", "d")
    window.confirm("the question before merging Léa in each folder")
    told, x, y, w, h = window.wait_window("what was merged", lambda g: True)
    ctx.keep(ctx.desk.shot(), "told")
    window.desk.move(x + w // 2, y + h // 4)
    window.desk.key("Return")
    window.gone(told, "what was merged")
    for folder in (window.data_dir, second_data):
        merged = read(os.path.join(folder, "Léa"))
        check(merged == LEA_MERGED, f"Léa's file in {folder} holds {merged!r}")
    check(read(os.path.join(window.data_dir, "Tom")) == PUPIL_FILE, "Tom's file changed")
    check(not os.path.exists(os.path.join(second_data, "Tom")), "Tom was written on the key")
