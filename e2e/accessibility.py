#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real windows as a screen reader reads them, through the accessibility bus.

    accessibility.py --program build/app/calcul-mental --out build/e2e/a11y

Starts a private D-Bus session with the AT-SPI bus (at-spi2-core) and an
Xvfb, runs the teacher's window on a small class and the pupils' window, each
with Qt's AT-SPI bridge on, and reads them with pyatspi as Orca would: every
push button, menu item and table cell must be found by its French name, and
one pupil is renamed with the keyboard only. Exits 77 (a skip for CTest) when
at-spi2-core, pyatspi, dbus-run-session or Xvfb is missing.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(1, os.path.join(HERE, os.pardir, "tools", "python"))

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SKIP = 77
# The whole run, bus and programs included, ends within this.
RUN_SECONDS = 150
INNER = "CALCUL_MENTAL_A11Y_BUS"

PUPILS = ("Tomm", "Hugo", "Jade")


def missing_tools():
    missing = [tool for tool in ("dbus-run-session", "Xvfb") if shutil.which(tool) is None]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(f"{BUS_LAUNCHER} (at-spi2-core)")
    found = subprocess.run([sys.executable, "-c", "import pyatspi"], capture_output=True)
    if found.returncode != 0:
        missing.append("pyatspi (python3-pyatspi)")
    return missing


def outer(argv):
    """Checks what the run needs, then runs it again inside its own D-Bus session."""
    missing = missing_tools()
    if missing:
        print("SKIPPED: the accessibility test needs " + ", ".join(missing), flush=True)
        return SKIP
    env = dict(os.environ, **{INNER: "1"})
    env.pop("QT_QPA_PLATFORM", None)
    session = subprocess.Popen(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)]
                               + argv, env=env, start_new_session=True)
    try:
        return session.wait(timeout=RUN_SECONDS + 30)
    except subprocess.TimeoutExpired:
        print(f"FAIL: the accessibility test did not end within {RUN_SECONDS + 30} s", flush=True)
        return 1
    finally:
        if session.poll() is None:
            os.killpg(session.pid, signal.SIGKILL)
            session.wait()


if __name__ == "__main__" and not os.environ.get(INNER):
    sys.exit(outer(sys.argv[1:]))


# From here on, inside the private session: the modules need the bus and the display.
from program import Program  # noqa: E402
from teacher import PUPIL_FILE, TeacherWindow  # noqa: E402
from xharness import Desk, Failure, XServer, pause, spawn, stop_everything  # noqa: E402


class OnTheBus:
    """A program whose Qt speaks AT-SPI on the private session's bus."""

    def environment(self):
        env = super().environment()
        env.update(DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"],
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        return env


class ReadTeacherWindow(OnTheBus, TeacherWindow):
    pass


class ReadGame(OnTheBus, Program):
    pass


def open_teacher_window(executable, out, desk, pupils):
    """The teacher's window on a class of these pupils, shown and ready for the keyboard."""
    window = ReadTeacherWindow(executable, os.path.join(out, "teacher"), desk)
    for name in pupils:
        with open(os.path.join(window.data_dir, name), "wb") as f:
            f.write(PUPIL_FILE)
    return window.start()


# Reading the tree -----------------------------------------------------------

def application(pyatspi, name, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        if time.monotonic() > deadline:
            raise Failure(f"{name} never showed on the accessibility bus "
                          f"(apps: {[a.name for a in desktop if a is not None]})")
        pause(0.2)


def walk(node, depth=0):
    """Every accessible under node, node first."""
    yield node
    if depth > 40:
        return
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def role(node):
    return node.getRoleName()


def describe(node):
    return f"{role(node)} {node.name!r}"


def find(root, wanted_role, name):
    for node in walk(root):
        if role(node) == wanted_role and node.name == name:
            return node
    return None


def wait_for(what, condition, timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"after {timeout:.0f} s still waiting for {what}")
        pause(0.1)


def cell_names(table):
    table.clearCache()
    return {node.name for node in table if node is not None and role(node) == "table cell"}


def check(condition, message):
    if not condition:
        raise Failure(message)


def focused(pyatspi, root):
    # States are cached on this side of the bus: read them afresh.
    root.clearCache()
    for node in walk(root):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def focus_moved(pyatspi, root, previous):
    """The focused accessible, once it is another than the one named previous."""
    node = focused(pyatspi, root)
    return node if node is not None and node.name != previous else None


# The checks -------------------------------------------------------------------

TEACHER_BUTTONS = ["Actualiser", "Imprimer", "Enregistrer en PDF…",
                   "Exporter pour un tableur…", "Renommer…", "Changer le niveau…",
                   "Mettre à la corbeille…"]
TEACHER_MENU_ITEMS = ["Imprimer", "Enregistrer en PDF…", "Exporter pour un tableur…",
                      "Actualiser", "Ajouter un dossier ou une sauvegarde…",
                      "Oublier les dossiers ajoutés", "Quitter",
                      "Imprimer la page de l'élève",
                      "Enregistrer la page de l'élève en PDF…", "Renommer…",
                      "Changer le niveau…", "Réparer le fichier…",
                      "Mettre à la corbeille…"]
NAMED_ROLES = ("push button", "menu item", "menu", "popup menu", "table", "combo box", "text",
               "spin button", "check box", "radio button", "tool bar", "page tab",
               "table column header", "column header")


def nameless(pyatspi, root):
    """What a screen reader would announce without a name: shown controls, and
    the items of the menus, shown or not."""
    return [describe(node) + f" in {describe(node.parent)}" for node in walk(root)
            if role(node) in NAMED_ROLES and not node.name.strip()
            and (role(node) in ("menu item", "popup menu")
                 or node.getState().contains(pyatspi.STATE_VISIBLE))]


def teacher_window_reads(pyatspi, window, say):
    app = application(pyatspi, "calcul-mental-bilan")
    frame = wait_for("the teacher's window on the bus", lambda: next(
        (f for f in app if f is not None and role(f) == "frame"), None))
    missing = nameless(pyatspi, frame)
    check(not missing, "without a name: " + "; ".join(missing))

    buttons = {node.name for node in walk(frame) if role(node) == "push button"}
    absent = [name for name in TEACHER_BUTTONS if name not in buttons]
    check(not absent, f"buttons not found by name: {absent} (found {sorted(buttons)})")
    items = {node.name for node in walk(frame) if role(node) == "menu item"}
    absent = [name for name in TEACHER_MENU_ITEMS if name not in items]
    check(not absent, f"menu items not found by name: {absent} (found {sorted(items)})")
    undescribed = [describe(n) for n in walk(frame)
                   if role(n) in ("push button", "menu item", "table", "spin button")
                   and n.parent is not None and role(n.parent) != "menu bar"
                   and not n.description.strip()]
    check(not undescribed, "without a description: " + "; ".join(undescribed))

    table = find(frame, "table", "Tableau de la classe")
    check(table is not None, "no table named « Tableau de la classe »")
    absent = [name for name in PUPILS if name not in cell_names(table)]
    check(not absent, f"pupils not found among the table's cells: {absent}")
    headers = [table.queryTable().getColumnDescription(c) or
               (table.queryTable().getColumnHeader(c).name
                if table.queryTable().getColumnHeader(c) else "")
               for c in range(table.queryTable().nColumns)]
    say(f"table columns: {headers}")
    check(all(headers), f"a column of the table has no name: {headers}")
    chart = next((n for n in walk(frame) if n.name == "Courbe de l'élève"), None)
    check(chart is not None and "tableau des séries" in chart.description,
          "the chart has no name or does not point to its series table")
    series = find(frame, "table", "Séries de l'élève")
    check(series is not None, "no table named « Séries de l'élève »")
    return frame, table, series


def rename_with_keyboard(pyatspi, window, frame, table, say):
    """Tab round the window, the arrows to a pupil, the menu's letters to rename them."""
    desk = window.desk
    # The keyboard focus given to the new window, as a window manager would.
    desk.x().give_focus(window.window[0])
    start = wait_for("the focus in the window", lambda: focused(pyatspi, frame))
    check(start.name == "Tableau de la classe",
          f"the window opens with the focus on {describe(start)}")
    # Round the window with Tab, back to the table; a date field takes Tab
    # from its day to its month and its year.
    visited = [start.name]
    for _ in range(12):
        desk.key("Tab")
        try:
            now = wait_for("the focus moved by Tab",
                           lambda: focus_moved(pyatspi, frame, visited[-1]), timeout=2.0)
        except Failure:
            continue  # within a date field
        visited.append(now.name)
        if now.name == "Tableau de la classe":
            break
    say(f"Tab goes through: {visited}")
    expected = ["Tableau de la classe", "Courbe de l'élève", "Séries de l'élève",
                "Début de la période", "Fin de la période", "Tableau de la classe"]
    check(visited == expected, f"Tab goes through {visited}, not {expected}")
    title = wait_for("the pupil's title", lambda: next(
        (n for n in walk(frame) if role(n) == "label" and n.description
         == "Le nom de l'élève choisi."), None))
    # The table has its first cell current, none chosen: down to the second
    # pupil, and up to the first.
    desk.key("Down")
    second = wait_for("a pupil chosen with the Down arrow", lambda: title.name)
    desk.key("Up")
    chosen = wait_for("a pupil chosen with the Up arrow",
                      lambda: title.name != second and title.name)
    first = table.queryTable().getAccessibleAt(0, 0).name
    check(chosen == first, f"the pupil's panel shows {chosen!r}, the table's first row {first!r}")
    check(chosen in PUPILS, f"the pupil's panel shows {chosen!r}")
    say(f"{chosen} chosen with the arrows; the name shows in the pupil's panel")

    desk.key("alt+l")
    rename = wait_for("the « Élève » menu open", lambda: next(
        (n for n in walk(frame) if role(n) == "menu item" and n.name == "Renommer…"
         and n.getState().contains(pyatspi.STATE_SHOWING)), None))
    say(f"Élève menu open, {describe(rename)} showing")
    desk.key("r")
    app = application(pyatspi, "calcul-mental-bilan")
    question = wait_for("the new name's question", lambda: next(
        (f for f in app if f is not None and role(f) == "dialog"), None))
    say(f"question: {describe(question)}")
    dialog = window.wait_window("the new name's question", lambda g: True)
    desk.x().give_focus(dialog[0])
    desk.key("ctrl+a")
    desk.type("Leon")
    desk.key("Return")
    window.gone(dialog[0], "the new name's question")
    desk.x().give_focus(window.wait_window("the confirmation", lambda g: True)[0])
    confirm = wait_for("the confirmation", lambda: next(
        (f for f in app if f is not None and role(f) in ("dialog", "alert")
         and find(f, "push button", "Oui")), None))
    check(find(confirm, "push button", "Non") is not None, "the confirmation has no « Non »")
    # "Non" has the focus: Tab goes to "Oui".
    desk.key("Tab")
    desk.key("space")
    renamed = os.path.join(window.data_dir, "Leon")
    wait_for(f"{chosen}'s file under the name Leon", lambda: os.path.exists(renamed))
    check(not os.path.exists(os.path.join(window.data_dir, chosen)),
          f"{chosen}'s file is still there")
    wait_for("Leon among the table's cells", lambda: "Leon" in cell_names(table))
    say(f"{chosen} renamed Leon with the keyboard only")


GAME_NAMES = {"push button": ["Jouer", "Inscrire"], "text": ["Nouveau joueur", "Joueur"]}


def game_window_reads(pyatspi, say):
    app = application(pyatspi, "calcul-mental")
    frame = wait_for("the pupils' window on the bus", lambda: next(
        (f for f in app if f is not None and role(f) == "frame"), None))
    absent = []
    for wanted_role, names in GAME_NAMES.items():
        for name in names:
            node = find(frame, wanted_role, name)
            if node is None:
                absent.append(f"{wanted_role} {name!r}")
            elif not node.description:
                absent.append(f"{wanted_role} {name!r} (no description)")
    check(not absent, "not found by name in the pupils' window: " + ", ".join(absent))
    # On Linux Qt gives a combo box its text for a name: the chooser is read
    # as "Qui joue ?", its typing part as "Joueur".
    chooser = find(frame, "combo box", "Qui joue ?")
    check(chooser is not None and chooser.description,
          "no described chooser reading « Qui joue ? »")
    check(find(chooser, "text", "Joueur") is not None, "the chooser's typing part has no name")
    found = find(frame, "text", "Réponse")
    check(found is not None, "no answer field named « Réponse »")
    say("Jouer, Inscrire, the chooser, the new pupil's and the answer fields found by name")


def out_of_time(signum, frame):
    raise Failure(f"the run did not end within {RUN_SECONDS} s")


def inner(args):
    # Raised in the waiting code, so that every program started is stopped.
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(RUN_SECONDS)
    os.makedirs(args.out, exist_ok=True)
    server = XServer(os.path.join(args.out, "xvfb.log"), french_letters=True).start()
    os.environ["DISPLAY"] = server.display
    spawn([BUS_LAUNCHER, "--launch-immediately"], stdin=subprocess.DEVNULL,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desk = Desk(server.display)
    programs = []
    failed = 0

    def say(text):
        print(f"     {text}", flush=True)

    def teacher(pyatspi):
        window = open_teacher_window(args.program, args.out, desk, PUPILS)
        programs.append(window)
        frame, table, _ = teacher_window_reads(pyatspi, window, say)
        rename_with_keyboard(pyatspi, window, frame, table, say)

    def game(pyatspi):
        program = ReadGame(args.program, os.path.join(args.out, "game"), desk)
        programs.append(program)
        program.start()
        game_window_reads(pyatspi, say)

    try:
        import pyatspi
        for title, run in (
                ("the teacher's window: names, and a pupil renamed from the keyboard",
                 lambda: teacher(pyatspi)),
                ("the pupils' window: its controls found by name", lambda: game(pyatspi))):
            started = time.monotonic()
            try:
                run()
                print(f"PASS {title} ({time.monotonic() - started:.1f} s)", flush=True)
            except Failure as error:
                failed += 1
                print(f"FAIL {title}: {error}", flush=True)
                desk.shot().save_png(os.path.join(args.out, f"failure-{failed}.png"))
            finally:
                while programs:
                    programs.pop().finish(keep_evidence=failed > 0)
    finally:
        desk.close()
        stop_everything()
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built calcul-mental")
    parser.add_argument("--out", required=True, help="where a failure leaves its evidence")
    return inner(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
