#!/usr/bin/python3
"""End-to-end runs of the chat page: the robot binary with the real chat
client and hotword engine, the loopback chat server and the file-backed
sound device. Opening the page from the home page connects, the face follows
the client, the server's robot moves drive the motor lines, and every way of
leaving ends the client and the moves. Screens are kept as chat_*.png."""
import json
import os
import time

import robot_harness as rh
from robot_harness import wait_for

import chat_page as cp


def move(direction):
    return json.dumps({"type": "tts", "state": "sentence_start",
                       "function_call": {"name": "robot_move", "arguments": {"direction": direction}}})


class ChatPageEndToEnd(cp.ChatPageTestCase):
    def test_visit_moves_and_leaving(self):
        r = self.start()
        self.open_chat(r)

        # The handshake carries the three headers; until the client has
        # started, the face rests under "Starting ...".
        hs = self.server.wait(lambda e: e["kind"] == "HANDSHAKE", 10, "the handshake")["payload"]
        for header in ("Authorization: Bearer " + cp.TOKEN, "Device-Id: " + cp.CLIENT_ID, "Protocol-Version: 1"):
            self.assertIn(header + "\\r\\n", hs)
        f = r.wait_frame(lambda f: cp.label_shown(f) and cp.eyes_at_rest(f), 5, "Starting ...")
        r.save_png("chat_starting", f)

        hello = self.server.wait_text('"type": "hello"')["payload"]
        self.assertIn('"api_key": "%s"' % cp.API_KEY, hello)
        self.server.wait_text("functions_register")
        self.server.wait_text('{"type": "state", "state": "idle"}')
        # Idle: the label goes, the eyes look around.
        f = r.wait_frame(lambda f: not cp.label_shown(f) and cp.face_state(f) == "idle", 5, "the idle face")
        frames = []
        for _ in range(20):
            frames.append(r.frame())
            time.sleep(0.1)
        self.assertGreater(len({fr.raw for fr in frames}), 5, "the idle face does not move")
        self.assertTrue(all(cp.face_state(fr) == "idle" for fr in frames))
        # kept once the eyes are back where the face builds them, the same
        # picture on every run
        r.save_png("chat_idle", r.wait_frame(cp.eyes_as_built, 12, "the eyes back at their places"))

        # A move to the left: the four lines in the order 32, 33, 35, 36,
        # until the next poll finds nothing.
        # Every empty poll writes the stop to the four lines: the mark goes
        # between two such rounds, never inside one.
        value = lambda n: os.path.join(r.gpio, "gpio%d" % n, "value")

        def between_rounds():
            r.watch.poll()
            motor = [p for _, p in r.watch.events if p != value(4)]
            return not motor or motor[-1] == value(rh.MOTOR_LINES[-1])
        wait_for(between_rounds, 5, "a whole round of motor writes")
        mark = len(r.watch.events)
        self.server.text(move("left"))
        wait_for(lambda: r.motor_values() == ["1", "0", "0", "1"], 5, lambda: "left: %s" % r.motor_values())
        began = time.monotonic()
        wait_for(lambda: r.motor_values() == ["0", "0", "0", "0"], 5, "the stop")
        self.assertLess(time.monotonic() - began, 0.9)
        r.watch.poll()
        writes = [p for _, p in r.watch.events[mark:] if p != value(4)]
        self.assertEqual([value(n) for n in rh.MOTOR_LINES], writes[:4])
        r.wait_output("Function Name: robot_move\nArgument direction: left\n")

        # Moves keep coming, one per poll; a right swipe leaves at once.
        for _ in range(20):
            self.server.text(move("forward"))
        wait_for(lambda: r.motor_values() == ["0", "1", "0", "1"], 5, "forward")
        r.swipe("right")
        close = self.server.wait(lambda e: e["kind"] == "CLOSE", 5, "the close")
        self.assertEqual("1001", close["code"])
        self.wait_home(r)
        self.assertEqual(["0", "0", "0", "0"], r.motor_values())
        time.sleep(1.5)
        self.assertEqual(["0", "0", "0", "0"], r.motor_values())
        r.wait_output("ai chat app run end")

    def test_reopening_while_the_client_stops_then_later(self):
        r = self.start()
        self.open_chat(r)
        self.server.wait(lambda e: e["kind"] == "OPEN", 10, "the connection")
        # Left during its start-up, the client still takes its 5 s to start
        # before it can stop: opening the page again is refused.
        r.swipe("right")
        self.wait_home(r)
        r.tap(*cp.CHAT_ICON)
        self.wait_msgbox(r, "AIChat App init failed, wait for a moment and try again.")
        self.wait_home(r)
        r.save_png("chat_init_failed", r.settled_frame())
        self.assertEqual(1, r.output().count("Error: AI Chat application is already running."))
        self.close_msgbox(r)
        # Once that client is gone, the page opens and connects again.
        self.server.wait(lambda e: e["kind"] == "CLOSE" and e["conn"] == "1", 10, "the first close")
        r.wait_output("Application destruct.")
        time.sleep(1)
        self.open_chat(r)
        self.server.wait_text('"type": "hello"', 15, conn=2)
        self.server.wait_text('{"type": "state", "state": "idle"}', 10, conn=2)

        # The server ends the connection: the client goes, and the page with it.
        self.server.send("close 1000")
        self.wait_msgbox(r, "AIChat App Not exist.")
        self.wait_home(r)
        r.save_png("chat_not_exist", r.settled_frame())
        self.assertEqual(["0", "0", "0", "0"], r.motor_values())

    def test_left_swipe_does_nothing(self):
        r = self.start()
        self.open_chat(r)
        self.server.wait_text('{"type": "state", "state": "idle"}', 15)
        r.swipe("left")
        time.sleep(1)
        self.assertFalse(cp.on_home(r.frame()))
        self.assertNotIn("CLOSE", [e["kind"] for e in self.server.events()])


if __name__ == "__main__":
    rh.main()
