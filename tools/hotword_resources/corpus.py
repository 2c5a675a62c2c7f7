"""Voices, words and sound scenes of the hotword build and its evaluation.

Voices fall into three disjoint sets: training (the feature network and the
robot's templates), calibration (the sensitivity) and evaluation. The build
uses festival only with its voices of other languages; its English voices
are kept for the evaluation, and so are the espeak-ng variants and accents
of the other two sets. Noises and rooms differ the same way: the build
mixes white, pink, babble of training voices and "bright" music, and rooms
of its own reverberation settings; the evaluation adds brown noise, mains hum, babble
of evaluation voices, "mellow" music and other rooms.

A scene is a stream of items (isolated words, words in carrier phrases,
sentences of running speech) with quiet gaps, every item in a voice, speed,
pitch and level of its own, under one acoustic condition.
"""

import os
from multiprocessing import Pool

import numpy as np

import speech

WORD = "tovi"
THREADS = 6  # the machine is shared: at most six synthesizers at once


def _espeak(accents, variants, pitch=50):
    return [("espeak", a + ("+" + v if v else ""), 1.0, pitch) for a, v in zip(accents, variants)]


# Not Spanish: it says "tovi" as it says "toby".
_TRAIN_ACCENTS = ["en-us", "en-gb", "en-gb-scotland", "en-gb-x-rp", "en-029", "en-gb-x-gbclan",
                  "en-us", "en-gb", "de", "hu", "it", "pl"]
# espeak-ng's variants apart from those of the calibration and evaluation
# voices.
_TRAIN_VARIANTS = """Alex Andrea Andy AnxiousAndy Demonic Denis Diogo Henrique Hugo Jacky Lee
Marco Mario Michael Mike Nguyen RicishayMax RicishayMax2 RicishayMax3 Storm Tweaky UniRobot adam
anika anikaRobot announcer antonio aunty belinda benjamin boris caleb croak david ed edward
edward2 f1 f2 f4 fast grandma grandpa gustave iven iven2 iven3 iven4 kaukovalta klatt klatt2
klatt4 klatt5 klatt6 m1 m2 m3 m5 m6 m7 marcelo max miguel norbert pablo pedro quincy rob robert
robosoft robosoft2 robosoft3 robosoft4 robosoft5 robosoft6 robosoft7 robosoft8 sandro shelby
steph steph2 steph3 travis victor whisper whisperf zac""".split()

TRAIN_VOICES = (
    [("espeak", a, 1.0, 50) for a in _TRAIN_ACCENTS[:6]]
    + [("espeak", _TRAIN_ACCENTS[(7 * k) % len(_TRAIN_ACCENTS)] + "+" + v, 1.0, 50)
       for k, v in enumerate(_TRAIN_VARIANTS)]
    + [("espeak", _TRAIN_ACCENTS[(7 * k + 3) % 6] + "+" + v, 1.0, 50)
       for k, v in enumerate(_TRAIN_VARIANTS[::3])]
    + [("flite", "kal16", 1.0, 0), ("flite", "awb", 1.0, 0), ("flite", "rms", 1.0, 0),
       ("flite", "slt", 1.0, 0), ("flite", "kal16", 1.0, 4), ("flite", "rms", 1.0, -3),
       ("flite", "awb", 1.0, 3), ("flite", "slt", 1.0, -3), ("flite", "slt", 1.0, 2)]
    # festival's voices of other languages (its English ones are kept for
    # the evaluation), four times over so that they come up often.
    + 4 * [("festival", name, 1.0, shift) for name, shift in (
        ("lp_diphone", 0), ("pc_diphone", 0), ("upc_ca_ona_hts", 0), ("czech_dita", 0),
        ("czech_krb", 0), ("czech_machac", 0), ("suo_fi_lj_diphone", 0),
        ("hy_fi_mv_diphone", 0), ("pc_diphone", 4), ("lp_diphone", -3),
        ("czech_machac", 3), ("hy_fi_mv_diphone", -2))])

CALIB_VOICES = _espeak(
    ["en-us-nyc", "en-gb", "en-gb-x-gbcwmd", "en-029", "nl", "en-us", "en-gb-x-rp"],
    ["f3", "m4", "", "f5", "m8", "Alicia", "Gene2"])

EVAL_VOICES = (
    _espeak(["en-us", "en-gb-x-rp", "en-gb-scotland", "en-029", "en-us-nyc", "en-gb-x-gbcwmd",
             "sv", "pt", "en-gb", "en-us"],
            ["john", "linda", "paul", "klatt3", "Annie", "m8", "m4", "f3", "michel", "Gene"])
    + [("festival", "kal_diphone", 1.0, 0), ("festival", "ked_diphone", 1.0, 0),
       ("festival", "cmu_us_slt_arctic_hts", 1.0, 0)])


def voice_name(voice):
    engine, name, _, pitch = voice
    shift = "" if engine == "espeak" or not pitch else "%+d" % pitch
    return "%s:%s%s" % (engine, name, shift)


# Words that sound like the hotword: never a wake.
NEAR_WORDS_TRAIN = ["toby", "toady", "go be", "totally", "movie", "tony", "tofu", "toffee",
                    "to be", "jovi", "cosy", "dovey", "soapy", "toasty", "tiny", "over",
                    "tokyo", "groovy", "to see", "so be it"]
# The usual sound-alikes: the calibration allows no wake on them.
NEAR_WORDS_CALIB = ["toby", "toady", "go be", "totally", "movie", "tony", "tofu", "to be"]
NEAR_WORDS_EVAL = ["toby", "toady", "go be", "totally", "movie", "tony", "tofu", "toffee",
                   "to be", "goby", "roby", "dopey", "cozy"]

BEFORE = ["hey", "okay", "hello", "hi", "listen", "um", "please", "so", "well"]
AFTER = ["what time is it", "turn on the light", "play some music", "how is the weather today",
         "tell me a story", "move forward", "stop", "go left", "what is the date",
         "set a timer for five minutes", "are you there"]

_VOCAB = """the of and a to in is you that it he was for on are as with his they at be this
have from or one had by word but not what all were we when your can said there use an each which
she do how their if will up other about out many then them these so some her would make like him
into time has look two more write go see number no way could people my than first water been call
who oil its now find long down day did get come made may part over new sound take only little work
know place year live me back give most very after thing our just name good sentence man think say
great where help through much before line right too mean old any same tell boy follow came want
show also around form three small set put end does another well large must big even such because
turn here why ask went men read need land different home us move try kind hand picture again
change off play spell air away animal house point page letter mother answer found study still
learn should america world high every near add food between own below country plant last school
father keep tree never start city earth eye light thought head under story saw left few while
along might close something seem next hard open example begin life always those both paper
together got group often run important until children side feet car mile night walk white sea
began grow took river four carry state once book hear stop without second later miss idea enough
eat face watch far indian real almost let above girl sometimes mountain cut young talk soon list
song being leave family music weather robot morning window garden table phone coffee dinner
tomorrow yesterday minute hour market doctor teacher travel happy yellow seven window token""".split()

CHINESE_SENTENCES = [
    "今天天气怎么样", "我们明天去公园散步吧", "请把灯打开", "现在几点了", "我想听一首歌",
    "这个周末你有什么打算", "晚饭吃什么好呢", "帮我设置一个闹钟", "北京的冬天很冷",
    "你好，很高兴认识你", "我觉得这本书很有意思", "他每天早上跑步", "外面下雨了，记得带伞",
    "这家饭店的菜很好吃", "我们一起学习中文吧", "火车几点出发", "请给我讲一个故事",
    "我的手机没电了", "明天要开会", "孩子们在院子里玩",
]


def sentences(n, seed):
    """n random English sentences of the common vocabulary."""
    rng = np.random.default_rng(seed)
    out = []
    for _ in range(n):
        k = int(rng.integers(4, 13))
        out.append(" ".join(rng.choice(_VOCAB, k)))
    return out


def _say(job):
    return speech.say(*job)


def synthesize(jobs):
    """Speech for each (text, voice, rate, pitch[, warp]), in order, six at
    a time."""
    with Pool(THREADS) as pool:
        return pool.map(_say, jobs, chunksize=4)


def random_prosody(voice, rng, rate_range=(0.75, 1.35)):
    """A speed factor and a pitch drawn for one item in voice."""
    rate = float(np.exp(rng.uniform(np.log(rate_range[0]), np.log(rate_range[1]))))
    if voice[0] == "espeak":
        pitch = int(rng.integers(15, 86))
    else:
        pitch = voice[3] + int(rng.integers(-3, 4))
    return rate, pitch


class Item:
    """One utterance of a scene: pieces spoken one after another; kind is
    "word" (holds the hotword), "near" (a sound-alike), "speech"."""

    def __init__(self, kind, pieces, voice, rate, pitch, level, warp=1.0):
        self.kind = kind
        self.warp = warp
        self.pieces = pieces  # list of (text, is_hotword)
        self.voice = voice
        self.rate = rate
        self.pitch = pitch
        self.level = level


def build_items(items, rng, gap=(0.4, 1.2), lead=0.8):
    """Synthesizes the items and lays them out; returns the clean signal and
    the labelled spans (start, end, label, item index) with label "word",
    "near" (a sound-alike word) or "other" (other speech)."""
    jobs = []
    for it in items:
        for text, _ in it.pieces:
            jobs.append((text, it.voice, it.rate, it.pitch, it.warp))
    audio = synthesize(jobs)
    parts = [np.zeros(int(lead * speech.RATE))]
    pos = len(parts[0])
    spans = []
    k = 0
    for idx, it in enumerate(items):
        pieces = []
        for text, hot in it.pieces:
            if hot:
                label = "word"
            elif it.kind == "near" and text not in BEFORE:
                label = "near"
            else:
                label = "other"
            pieces.append((audio[k], label))
            k += 1
        peak = max(np.max(np.abs(p)) for p, _ in pieces) + 1e-12
        for j, (p, label) in enumerate(pieces):
            p = p / peak * it.level
            spans.append((pos, pos + len(p), label, idx))
            parts.append(p)
            pos += len(p)
            if j + 1 < len(pieces):
                pad = np.zeros(int(rng.uniform(0.0, 0.12) * speech.RATE))
                parts.append(pad)
                pos += len(pad)
        pad = np.zeros(int(rng.uniform(*gap) * speech.RATE))
        parts.append(pad)
        pos += len(pad)
    return np.concatenate(parts), spans


def babble(seconds, voices, seed, talkers=5):
    """Unit-power babble: talkers streams of running speech summed."""
    rng = np.random.default_rng(seed)
    n = int(seconds * speech.RATE)
    jobs, owner = [], []
    for t in range(talkers):
        for s in sentences(int(seconds / 2.0) + 2, seed + 17 * t):
            v = voices[int(rng.integers(len(voices)))]
            rate, pitch = random_prosody(v, rng)
            jobs.append((s, v, rate, pitch))
            owner.append(t)
    audio = synthesize(jobs)
    out = np.zeros(n)
    for t in range(talkers):
        track = np.concatenate([a / (np.sqrt(np.mean(a ** 2)) + 1e-12)
                                for a, o in zip(audio, owner) if o == t])
        track = np.concatenate([track] * (n // max(1, len(track)) + 1))
        off = int(rng.integers(0, max(1, len(track) - n)))
        out += track[off:off + n]
    return out / (np.sqrt(np.mean(out ** 2)) + 1e-12)


class Condition:
    """One acoustic condition: a background ("white", "pink", "brown",
    "hum", "babble", "music-bright", "music-mellow" or None) at an SNR, a
    room (sox reverberance, damping, room scale, pre-delay) or none, and a
    level factor."""

    def __init__(self, name, background=None, snr=None, room=None, gain=1.0):
        self.name = name
        self.background = background
        self.snr = snr
        self.room = room
        self.gain = gain


def apply_condition(clean, spans, cond, seed, babble_bank=None):
    x = clean * cond.gain
    word_spans = [(a, b) for a, b, _, _ in spans]
    if cond.room is not None:
        x = speech.reverb(x, *cond.room)
    if cond.background is not None:
        n = len(x)
        if cond.background == "babble":
            off = seed % max(1, len(babble_bank) - n)
            bank = np.concatenate([babble_bank] * (n // len(babble_bank) + 2))
            bg = bank[off:off + n]
        elif cond.background.startswith("music"):
            bg = speech.music(n, seed, cond.background.split("-")[1])
        else:
            bg = speech.noise(n, seed, cond.background)
        x = speech.add_at_snr(x, word_spans, bg, cond.snr)
    # The microphone's own floor.
    return x + 2e-4 * speech.noise(len(x), seed + 1, "white")


def write_scene(path, signal):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    speech.write_raw(path, signal)
