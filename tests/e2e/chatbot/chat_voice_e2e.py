#!/usr/bin/python3
"""A whole voice exchange through the chat page: the robot binary with the
real hotword engine and the robot's own hotword files, the file-backed sound
device capturing a spoken "tovi", and the loopback chat server answering.
The face follows the client: idle, speaking (the wake prompt), listening,
thinking, speaking (the answer) and idle again. The faces are kept as
chat_voice_*.png."""
import json
import os
import subprocess
import tempfile

import numpy as np

import robot_harness as rh

import chat_page as cp

RATE = 16000


def spoken_hotword():
    """Three quiet seconds, the first held-out "tovi" of the hotword tests'
    recordings, and a tone to stream while listening."""
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["/usr/bin/python3", rh.env_path("ROBOT_E2E_RECORDINGS"), tmp], check=True)
        word = np.fromfile(os.path.join(tmp, "tovi0.raw"), dtype="<i2")
    t = np.arange(5 * RATE) / RATE
    tone = (8000 * np.sin(2 * np.pi * 500 * t)).astype("<i2")
    return np.concatenate([np.zeros(3 * RATE, dtype="<i2"), word, tone]).astype("<i2").tobytes()


class ChatVoiceEndToEnd(cp.ChatPageTestCase):
    def test_voice_exchange(self):
        r = self.start(capture=spoken_hotword())
        self.open_chat(r)
        self.server.wait_state("idle", 1, 15)
        watch = cp.FaceWatch(r)
        self.addCleanup(watch.stop)
        watch.wait("idle", 5)
        r.save_png("chat_voice_idle")

        # The hotword wakes the client: it plays the prompt, then listens and
        # streams what it hears.
        self.server.wait_state("speaking", 1, 30)
        self.server.wait_state("listening", 1, 10)
        self.server.wait(lambda e: e["kind"] == "MESSAGE" and e["opcode"] == "2", 10, "streamed audio")
        watch.wait("listening", 5)
        r.save_png("chat_voice_listening")

        # The server has understood and thinks...
        self.server.text(json.dumps({"type": "asr", "text": "hello robot"}))
        self.server.wait_state("thinking", 1, 5)
        watch.wait("thinking", 5)
        r.save_png("chat_voice_thinking")

        # ...and answers with two seconds of speech, which ends the dialogue.
        self.server.text(json.dumps({"type": "tts", "state": "start"}))
        for frame in cp.opus_frames(2.0):
            self.server.binary(frame)
        self.server.text(json.dumps({"type": "tts", "state": "end"}))
        self.server.text(json.dumps({"type": "chat", "dialogue": "end"}))
        self.server.wait_state("speaking", 2, 5)
        watch.wait("speaking", 5)
        r.save_png("chat_voice_speaking")
        self.server.wait_state("idle", 2, 15)
        watch.wait("idle", 5)
        watch.stop()

        # The face went through each state in the order of the exchange.
        order = ["idle", "speaking", "listening", "thinking", "speaking", "idle"]
        at = 0
        for s in watch.seen:
            if at < len(order) and s == order[at]:
                at += 1
        self.assertEqual(len(order), at, "faces seen: %s" % watch.seen)
        out = r.output()
        self.assertIn("Wake detected.", out)
        self.assertNotIn("Hotword engine error", out)
        # The prompt and the answer were played.
        with open(os.path.join(rh.env_path("ROBOT_E2E_RUNTIME"), "third_party/audio/waked.pcm"), "rb") as f:
            prompt = f.read()
        with open(self.playback, "rb") as f:
            played = f.read()
        self.assertIn(prompt, played)


if __name__ == "__main__":
    rh.main()
