"""Time-delay networks of the hotword files, trained with torch and written
as the engine's components.

A network here is a stack of layers, each splicing the rows of its input at
a few time offsets, then an affine map and a rectifier; a last affine map
gives the classes (a softmax in the engine). In the engine every layer is
a SpliceComponent, an AffineComponent and a RectifiedLinearComponent, so
each frame is computed once per layer while the stream runs, and the
network pads a stream with copies of its first and last frame, as the
training does.
"""

import numpy as np
import torch

IGNORE = -100  # a frame label that trains nothing


class Tdnn(torch.nn.Module):
    def __init__(self, in_dim, contexts, hidden, classes):
        super().__init__()
        self.contexts = [list(c) for c in contexts]
        dims = [in_dim] + list(hidden)
        self.layers = torch.nn.ModuleList(
            [torch.nn.Linear(dims[i] * len(c), dims[i + 1]) for i, c in enumerate(contexts)])
        self.out = torch.nn.Linear(dims[-1], classes)
        self.left = -sum(c[0] for c in contexts)
        self.right = sum(c[-1] for c in contexts)

    def forward(self, x):
        """x: (batch, left + frames + right, in_dim) -> (batch, frames, classes)."""
        h = x
        for ctx, lin in zip(self.contexts, self.layers):
            n = h.shape[1] - (ctx[-1] - ctx[0])
            h = torch.cat([h[:, o - ctx[0]:o - ctx[0] + n] for o in ctx], dim=2)
            h = torch.relu(lin(h))
        return self.out(h)

    def macs(self):
        """Multiply-adds per frame."""
        return sum(p.numel() for name, p in self.named_parameters() if name.endswith("weight"))


def padded(x, left, right):
    """x with left copies of its first row before it and right copies of its
    last row after it, as the engine pads a stream."""
    return np.concatenate([np.repeat(x[:1], left, 0), x, np.repeat(x[-1:], right, 0)])


def train(net, xs, ys, epochs, seed, class_boost=None, crop=300, batch=32, rate=2e-3,
          decay=0.85):
    """Trains net from fresh parameters drawn from seed on the streams xs (frames × in_dim each) with frame labels ys
    (IGNORE for none): Adam on cross entropy with class weights of the
    square root of inverse frequency (times class_boost per class), over
    random crops of the padded streams."""
    torch.manual_seed(seed)
    for layer in list(net.layers) + [net.out]:
        layer.reset_parameters()
    rng = np.random.default_rng(seed)
    left, right = net.left, net.right
    px = [torch.from_numpy(padded(x, left, right).astype(np.float32)) for x in xs]
    py = [torch.from_numpy(y.astype(np.int64)) for y in ys]
    classes = net.out.out_features
    labels = np.concatenate(ys)
    counts = np.bincount(labels[labels >= 0], minlength=classes).astype(np.float64)
    weight = np.sqrt(counts.sum() / (classes * np.maximum(counts, 1)))
    if class_boost is not None:
        weight *= np.asarray(class_boost, dtype=np.float64)
    weight = torch.tensor(weight, dtype=torch.float32)
    opt = torch.optim.Adam(net.parameters(), lr=rate)
    steps = max(1, len(labels) // (crop * batch))
    for epoch in range(epochs):
        for g in opt.param_groups:
            g["lr"] = rate * decay ** epoch
        for _ in range(steps):
            xb, yb = [], []
            for _ in range(batch):
                k = int(rng.integers(len(xs)))
                start = int(rng.integers(0, max(1, len(ys[k]) - crop)))
                n = min(crop, len(ys[k]) - start)
                if n < crop:  # a short stream: its frames once, the rest ignored
                    xk = torch.cat([px[k][start:], px[k][-1:].repeat(crop - n, 1)])
                    yk = torch.cat([py[k][start:], torch.full((crop - n,), IGNORE)])
                else:
                    xk = px[k][start:start + crop + left + right]
                    yk = py[k][start:start + crop]
                xb.append(xk)
                yb.append(yk)
            out = net(torch.stack(xb))
            loss = torch.nn.functional.cross_entropy(
                out.reshape(-1, classes), torch.stack(yb).reshape(-1), weight=weight,
                ignore_index=IGNORE)
            opt.zero_grad()
            loss.backward()
            opt.step()


def posteriors(net, x):
    """Class posteriors of every frame of the stream x."""
    with torch.no_grad():
        xp = torch.from_numpy(padded(x, net.left, net.right).astype(np.float32))[None]
        return torch.softmax(net(xp), -1)[0].numpy()


def components(net, mu, sd):
    """The engine's components of net behind the normalisation of its
    input by mu and sd."""
    comps = [("CmvnComponent", (1.0 / sd, -mu / sd))]
    dim = len(mu)
    for ctx, lin in zip(net.contexts, net.layers):
        comps.append(("SpliceComponent", (dim, ctx)))
        comps.append(("AffineComponent", (lin.weight.detach().numpy().astype(np.float64),
                                          lin.bias.detach().numpy().astype(np.float64))))
        comps.append(("RectifiedLinearComponent", lin.out_features))
        dim = lin.out_features
    comps.append(("AffineComponent", (net.out.weight.detach().numpy().astype(np.float64),
                                      net.out.bias.detach().numpy().astype(np.float64))))
    comps.append(("SoftmaxComponent", net.out.out_features))
    return comps


def deterministic(threads):
    """Same results on every run: a fixed number of threads and
    deterministic kernels."""
    torch.set_num_threads(threads)
    torch.use_deterministic_algorithms(True)
