# SPDX-FileCopyrightText: 2026-2027 Tivrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""The player chooser of a class of 20, on a French keyboard: a pupil who
types their name keeps it, whatever the pointer and the wheel do, unless they
choose another name deliberately (a click on a row, the arrows then Return).

The names are typed with the keys of the AZERTY layout (é on its own key), so
each scenario runs on an X server of its own, as the keyboard scenarios do.
"""

import os
import time

from keyboards import Keyboard
from program import BITBTN1, COMBOBOX1, ENTREE, Program
from scenarios import check, pupil_file_content, scenario, stays
from xharness import Failure, pause

CLASS = ["Alice", "Bastien", "Chloé", "David", "Emma", "Félix", "Gabriel", "Hugo", "Inès",
         "Jade", "Karim", "Léa", "Lucas", "Manon", "Nina", "Oscar", "Paul", "Rose", "Théo",
         "Zoé"]
FIRST_TITLE = "Vortasse."


def level_of(name):
    """Each pupil at a level of their own: Alice 1, Bastien 2, ..., Paul 1 again."""
    return CLASS.index(name) % 16 + 1


def entry_title(name):
    return (f" Calcul mental additions de base. Tu es {name} et tu joues au niveau "
            f"{level_of(name)}.")


def class_of_20(ctx):
    """The program started on a class of 20 under a French layout, on its entry screen."""
    Keyboard(ctx.desk, "fr")
    program = Program(ctx.executable, os.path.join(ctx.out, ctx.name), ctx.desk)
    ctx.programs.append(program)
    for name in CLASS:
        program.write_pupil_file(name, pupil_file_content(level_of(name)))
    program.start()
    program.desk.wait_for("the entry screen", program.entry_screen_shown)
    return program


def popups(program):
    return {wid: geo[:4] for wid, geo in program.desk.windows("calcul-mental").items()
            if geo[4]}


def type_in_chooser(program, text):
    """Click in the chooser's text, select it, type text on the keyboard: the list opens."""
    left, top, _, height = COMBOBOX1
    program.click(program.at(ENTREE[0] + left + 40, ENTREE[1] + top + height // 2))
    program.desk.key("ctrl+a")
    before = set(popups(program))
    program.desk.type(text)
    return wait_for_list(program, before, f"the list opened by typing {text!r}")


def wait_for_list(program, before, what, timeout=10.0):
    """The chooser's list, a popup window that was not open before: (id, x, y, w, h)."""
    deadline = time.monotonic() + timeout
    while True:
        opened = {wid: geo for wid, geo in popups(program).items() if wid not in before}
        if opened:
            wid, geo = next(iter(opened.items()))
            return (wid,) + geo
        if time.monotonic() > deadline:
            program.desk.shot()
            raise Failure(f"after {timeout:.0f} s still waiting for {what}")
        pause(0.05)


def wait_closed(program, popup, what, timeout=5.0):
    deadline = time.monotonic() + timeout
    while popup[0] in popups(program):
        if time.monotonic() > deadline:
            raise Failure(f"the chooser's list stayed open after {what}")
        pause(0.05)


def wait_title(program, title, what, timeout=5.0):
    deadline = time.monotonic() + timeout
    while program.title() != title:
        if time.monotonic() > deadline:
            raise Failure(f"after {what} the window's title is {program.title()!r}, "
                          f"not {title!r}")
        pause(0.05)


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def list_rows(program, popup):
    """The rows of names the open list shows, top to bottom: [(top, bottom, left, right)],
    read left of its scroll bar."""
    _, x, y, w, h = popup
    shot = program.desk.shot()
    return program.text_lines(shot, x + 3, y + 2, w - 24, h - 4,
                              lambda r, g, b: max(r, g, b) < 200)


def sweep(program, popup):
    """Move the pointer over every row of the open list, as a hand wandering over it."""
    _, x, y, w, h = popup
    for step in range(0, h, 4):
        program.desk.move(x + w // 3 + step % 40, y + step)
        pause(0.02)


@scenario("a pupil who typed Zoé and clicks \"Jouer\" once plays as Zoé", own_display=True)
def click_on_jouer_through_open_list_loaded_another_pupil(ctx):
    program = class_of_20(ctx)
    desk = program.desk
    popup = type_in_chooser(program, "Zoé")
    wait_title(program, entry_title("Zoé"), "typing Zoé")
    shot, _ = desk.wait_for("the three lines of Zoé's file beside the open list",
                            lambda s: len(program.list_lines(s)) == 3)
    ctx.keep(shot, "open-list")
    rows = list_rows(program, popup)
    jouer = program.rect(*BITBTN1, parent=ENTREE)
    ctx.note(f"the list shows {len(rows)} rows at {popup[1:]}, \"Jouer\" at {jouer}")

    program.click(program.centre(BITBTN1, parent=ENTREE))
    desk.wait_for("the play screen, or another pupil loaded, after a click on \"Jouer\"",
                  lambda s: program.play_screen_ready(s) or program.title() != entry_title("Zoé"))
    shown = program.title()
    check(shown.startswith(" Trouver"),
          f"the click on \"Jouer\" loaded another pupil: the title is {shown!r}")
    wait_title(program, " Trouver le résultat d'une somme. Tu es Zoé et tu joues au niveau "
                        f"{level_of('Zoé')}.", "the click on \"Jouer\"")
    check(not overlap(popup[1:], jouer),
          f"the open list at {popup[1:]} covered \"Jouer\" at {jouer}")
    check(2 <= len(rows) < len(CLASS),
          f"the open list showed {len(rows)} rows of names, not a few of the class")


@scenario("the pointer over the open list changes nothing: Return keeps the typed name; "
          "a click on a row and the arrows then Return choose", own_display=True)
def pointer_over_open_list_changed_what_return_loads(ctx):
    program = class_of_20(ctx)
    desk = program.desk
    popup = type_in_chooser(program, "Zo")
    first_rows = list_rows(program, popup)
    sweep(program, popup)
    desk.key("Return")
    wait_closed(program, popup, "Return")
    stays(desk, "an empty pupil's file list and a disabled \"Jouer\" after Return on \"Zo\"",
          lambda s: program.list_lines(s) == [] and not program.jouer_enabled(s), 0.8)
    check(program.title() == FIRST_TITLE,
          f"Return on \"Zo\" loaded a pupil: the title is {program.title()!r}")

    # The name goes on, typed; the arrows then Return choose, the pointer
    # passing over the list in between changes nothing.
    before = set(popups(program))
    desk.type("é")
    popup = wait_for_list(program, before, "the list opened by typing é")
    wait_title(program, entry_title("Zoé"), "typing Zoé")
    desk.key("Down")
    desk.key("Down")
    sweep(program, popup)
    desk.key("Return")
    wait_closed(program, popup, "Down, Down, Return")
    wait_title(program, entry_title("Bastien"), "Down, Down and Return")

    # A click on the list's third row, Chloé, chooses her.
    popup = type_in_chooser(program, "Zo")
    rows = list_rows(program, popup)
    check(len(rows) >= 3 and rows[:3] == first_rows[:3],
          "the list no longer opens on Alice, Bastien and Chloé")
    top, bottom, left, right = rows[2]
    program.click(((left + right) // 2, (top + bottom) // 2))
    wait_closed(program, popup, "a click on a row")
    wait_title(program, entry_title("Chloé"), "a click on Chloé's row")


@scenario("the mouse wheel over the closed chooser keeps the pupil", own_display=True)
def wheel_over_closed_chooser_loaded_one_pupil_after_another(ctx):
    program = class_of_20(ctx)
    desk = program.desk
    popup = type_in_chooser(program, "Emma")
    wait_title(program, entry_title("Emma"), "typing Emma")
    desk.key("Escape")
    wait_closed(program, popup, "Escape")
    left, top, width, height = COMBOBOX1
    for x, where in ((left + 40, "text"), (left + width - 6, "arrow")):
        point = program.at(ENTREE[0] + x, ENTREE[1] + top + height // 2)
        desk.move(*point)
        for button in (5, 5, 5, 4, 4, 4, 4):
            desk.click(*point, button=button)
            pause(0.05)
        stays(desk, f"Emma's file loaded after the wheel turned over the chooser's {where}",
              lambda s: program.title() == entry_title("Emma") and not popups(program), 0.8)
