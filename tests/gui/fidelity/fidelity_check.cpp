// Holds our graphics layer against LVGL 9.2.2's own output.
//
//   fidelity_check scenes SCENES_EXE REF_PNG_DIR OUT_DIR TOLERANCES
//       runs SCENES_EXE OUT_DIR (it writes NAME.raw, 320 x 240 RGB565 frames)
//       and compares every frame with REF_PNG_DIR/NAME.png: a pixel differs
//       when any channel differs by more than 8 of 255; differing pixels
//       closer than 3 px to each other form one cluster. Keeps
//       NAME.ours.png, NAME.ref.png and NAME.diff.png (the reference dimmed,
//       differing pixels red) in OUT_DIR.
//   fidelity_check events EVENTS_EXE REF_LOG OUT_DIR TOLERANCES
//       runs EVENTS_EXE in OUT_DIR and compares what it prints with REF_LOG
//       line by line, section by section ("== title" lines); keeps
//       events.ours.txt and events.diff.txt.
//
// TOLERANCES lines (# comments):
//   scene NAME MAX_SHARE_PERCENT MAX_CLUSTER_PIXELS
//   events MAX_DIFFERING_LINES SECTION TITLE
// A scene or section without a line allows no difference. Our built-in
// Montserrat letters are LVGL's own, but its symbols come from another Font
// Awesome build and may differ by a few pixels; the largest cluster catches
// a misplaced or miscoloured widget.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The raw reader, the reference size check and the pixel mask all assume this size. One RGB565
// frame is therefore exactly 320 * 240 * 2 = 153600 bytes.
constexpr int kW = 320;
constexpr int kH = 240;
constexpr int kThreshold = 8;
// The largest step on either axis that still joins two pixels. Those at x = 10 and x = 12 of a row
// join, 10 and 13 do not, but a chain 10, 12, 14 is one cluster.
constexpr int kJoin = 2;

// Rows are packed top to bottom with three bytes per pixel and no padding, so pixel i starts at
// rgb[i * 3] and rgb must hold w * h * 3 bytes.
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

// Uses libpng's simplified API, which needs the struct zeroed and the version set before the first
// call. Returns false when the file cannot be opened or decoded; img may already have its new size
// by then.
bool read_png(const std::string & path, Image & img)
{
    png_image p;
    std::memset(&p, 0, sizeof(p));
    p.version = PNG_IMAGE_VERSION;
    if(!png_image_begin_read_from_file(&p, path.c_str())) return false;
    // Asking for RGB makes libpng convert palette, grey or 16-bit files to three 8-bit channels.
    // It must be set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
    p.format = PNG_FORMAT_RGB;
    img.w = static_cast<int>(p.width);
    img.h = static_cast<int>(p.height);
    img.rgb.resize(PNG_IMAGE_SIZE(p));
    if(!png_image_finish_read(&p, nullptr, img.rgb.data(), 0, nullptr)) {
        png_image_free(&p);
        return false;
    }
    return true;
}

bool write_png(const std::string & path, const Image & img)
{
    png_image p;
    std::memset(&p, 0, sizeof(p));
    p.version = PNG_IMAGE_VERSION;
    p.width = static_cast<png_uint_32>(img.w);
    p.height = static_cast<png_uint_32>(img.h);
    p.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&p, path.c_str(), 0, img.rgb.data(), 0, nullptr) != 0;
}

// Takes the first 153600 bytes of the file. A missing or shorter file fails and leaves img
// untouched; extra bytes at the end are ignored.
bool read_raw565(const std::string & path, Image & img)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> raw(static_cast<size_t>(kW) * kH * 2);
    if(!f.read(reinterpret_cast<char *>(raw.data()), static_cast<std::streamsize>(raw.size()))) return false;
    img.w = kW;
    img.h = kH;
    img.rgb.resize(static_cast<size_t>(kW) * kH * 3);
    for(size_t i = 0; i < static_cast<size_t>(kW) * kH; i++) {
        // Low byte first: the bytes 00 F8 give 0xF800, which is red 31, green 0, blue 0.
        unsigned c = raw[i * 2] | (raw[i * 2 + 1] << 8);
        unsigned r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
        // The top bits are repeated in the low ones so that full scale reaches 255: 31 gives 248 |
        // 7 = 255, where a plain shift would stop at 248 and make white differ from a white
        // reference.
        img.rgb[i * 3] = static_cast<unsigned char>(r << 3 | r >> 2);
        img.rgb[i * 3 + 1] = static_cast<unsigned char>(g << 2 | g >> 4);
        img.rgb[i * 3 + 2] = static_cast<unsigned char>(b << 3 | b >> 2);
    }
    return true;
}

// The box starts inside out, so the first pixel added sets all four edges through min and max. Its
// edges are inclusive.
struct Cluster {
    int count = 0;
    int x1 = kW, y1 = kH, x2 = -1, y2 = -1;
};

// Finds the root that stands for i's cluster; a root is its own parent. Each step also points i at
// its grandparent, which keeps the chains short for later lookups.
int find(std::vector<int> & parent, int i)
{
    while(parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

/* Differing pixels within kJoin px of each other (either axis) join one cluster. */
std::vector<Cluster> clusters_of(const std::vector<char> & mask, int w, int h)
{
    // Each pixel starts as a cluster of its own, and the scan below merges them. Pixels outside
    // the mask keep their own root and are skipped when counting.
    std::vector<int> parent(mask.size());
    for(size_t i = 0; i < parent.size(); i++) parent[i] = static_cast<int>(i);
    for(int y = 0; y < h; y++) {
        for(int x = 0; x < w; x++) {
            if(!mask[y * w + x]) continue;
            // Only looks at pixels the scan has already passed: the two rows above and the two
            // pixels to the left. Each pair is still seen once, from its later pixel, and since dy
            // is never positive ny needs no check against h.
            for(int dy = -kJoin; dy <= 0; dy++) {
                for(int dx = -kJoin; dx <= kJoin; dx++) {
                    if(dy == 0 && dx >= 0) break;
                    int nx = x + dx, ny = y + dy;
                    if(nx < 0 || ny < 0 || nx >= w || !mask[ny * w + nx]) continue;
                    int a = find(parent, y * w + x), b = find(parent, ny * w + nx);
                    if(a != b) parent[a] = b;
                }
            }
        }
    }
    // Counting needs a second pass, because a root found during the scan can still be merged into
    // another one by a later pixel.
    std::map<int, Cluster> by_root;
    for(int y = 0; y < h; y++) {
        for(int x = 0; x < w; x++) {
            if(!mask[y * w + x]) continue;
            Cluster & c = by_root[find(parent, y * w + x)];
            c.count++;
            c.x1 = std::min(c.x1, x);
            c.y1 = std::min(c.y1, y);
            c.x2 = std::max(c.x2, x);
            c.y2 = std::max(c.y2, y);
        }
    }
    std::vector<Cluster> out;
    for(auto & kv : by_root) out.push_back(kv.second);
    // Largest first: check_scenes takes element 0 as the largest cluster and prints from the
    // front.
    std::sort(out.begin(), out.end(), [](const Cluster & a, const Cluster & b) { return a.count > b.count; });
    return out;
}

// Filled by read_tolerances, keyed by scene name and by section title. The zero defaults of Scene
// are what a scene without a line gets.
struct Tolerances {
    struct Scene {
        double share = 0;
        int cluster = 0;
    };
    std::map<std::string, Scene> scenes;
    std::map<std::string, int> sections;
};

std::string trim(const std::string & s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if(a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool read_tolerances(const std::string & path, Tolerances & t)
{
    std::ifstream f(path);
    if(!f) return false;
    std::string line;
    while(std::getline(f, line)) {
        // Without a '#', find returns npos and substr keeps the whole line. A '#' therefore cuts
        // the line anywhere, even inside a section title.
        line = trim(line.substr(0, line.find('#')));
        if(line.empty()) continue;
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if(kind == "scene") {
            std::string name;
            Tolerances::Scene s;
            // All three values must be there, or the whole file is rejected. A later line for the
            // same scene replaces the earlier one.
            if(!(in >> name >> s.share >> s.cluster)) return false;
            t.scenes[name] = s;
        }
        else if(kind == "events") {
            // The number comes before the title so that the title can hold spaces: "events 3 Two
            // words" gives n = 3 and, from the rest of the line, "Two words".
            int n;
            if(!(in >> n)) return false;
            std::string title;
            std::getline(in, title);
            t.sections[trim(title)] = n;
        }
        else {
            // An unknown keyword fails the read, so a misspelt line stops the run instead of
            // quietly allowing nothing.
            return false;
        }
    }
    return true;
}

// Runs cmd through the shell with dir as its working directory, so relative paths inside cmd are
// resolved from dir. True only when both the cd and the command exit with 0. Standard output is
// appended to out, or dropped when out is null.
bool run_in(const std::string & dir, const std::string & cmd, std::string * out)
{
    std::string full = "cd '" + dir + "' && " + cmd;
    FILE * p = popen(full.c_str(), "r");
    if(!p) return false;
    char buf[4096];
    size_t n;
    // Reads to the end even when out is null; otherwise a command that prints a lot could block on
    // a full pipe or be killed by closing it.
    while((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
        if(out) out->append(buf, n);
    int rc = pclose(p);
    return rc == 0;
}

// Each name is the stem of the frame and reference files as well as the key in the tolerances. A
// frame whose name is not listed here is not compared.
const char * const kScenes[] = {"s320_calc", "s320_calc_focused", "s320_controls", "s320_dropdown_open",
                                "s320_calendar", "s320_msgbox", "s320_msgbox_closed", "s320_images_text"};

int check_scenes(const std::string & exe, const std::string & ref_dir, const std::string & out_dir,
                 const Tolerances & tol)
{
    if(!run_in(out_dir, "'" + exe + "' '" + out_dir + "' > scenes.log 2>&1", nullptr)) {
        std::printf("FAIL: %s did not finish (see %s/scenes.log)\n", exe.c_str(), out_dir.c_str());
        return 1;
    }
    // A bad scene is counted and the loop goes on, so one run reports on all of them.
    int failures = 0;
    std::printf("%-20s %8s %8s %10s %10s\n", "scene", "differ%", "allowed%", "cluster_px", "allowed_px");
    for(const char * name : kScenes) {
        Image ours, ref;
        std::string base = out_dir + "/" + name;
        if(!read_raw565(base + ".raw", ours)) {
            std::printf("%-20s FAIL: no frame %s.raw\n", name, base.c_str());
            failures++;
            continue;
        }
        // The size must match before the pixel loop, which uses one index for both images.
        if(!read_png(ref_dir + "/" + name + ".png", ref) || ref.w != kW || ref.h != kH) {
            std::printf("%-20s FAIL: no 320x240 reference %s/%s.png\n", name, ref_dir.c_str(), name);
            failures++;
            continue;
        }
        std::vector<char> mask(static_cast<size_t>(kW) * kH, 0);
        Image diff = ref;
        int differing = 0;
        for(size_t i = 0; i < mask.size(); i++) {
            // One channel is enough: red 24 against 32 still passes, 24 against 33 marks the
            // pixel. The bytes are promoted to int, so the subtraction can go negative before abs.
            bool d = false;
            for(int c = 0; c < 3; c++)
                if(std::abs(ours.rgb[i * 3 + c] - ref.rgb[i * 3 + c]) > kThreshold) d = true;
            mask[i] = d;
            differing += d;
            for(int c = 0; c < 3; c++) diff.rgb[i * 3 + c] = static_cast<unsigned char>(ref.rgb[i * 3 + c] / 4);
            if(d) {
                diff.rgb[i * 3] = 255;
                diff.rgb[i * 3 + 1] = 0;
                diff.rgb[i * 3 + 2] = 0;
            }
        }
        // Written before the verdict, so the pictures are there for scenes that pass as well.
        write_png(base + ".ours.png", ours);
        write_png(base + ".ref.png", ref);
        write_png(base + ".diff.png", diff);
        std::vector<Cluster> cl = clusters_of(mask, kW, kH);
        // In percent of the whole frame: 768 differing pixels of 76800 give 1.00.
        double share = 100.0 * differing / (kW * kH);
        int largest = cl.empty() ? 0 : cl[0].count;
        Tolerances::Scene allowed;
        auto it = tol.scenes.find(name);
        if(it != tol.scenes.end()) allowed = it->second;
        // Both limits must hold. A solid blob of 100 pixels is only 0.13 percent of the frame, so
        // the share alone could let it through.
        bool ok = share <= allowed.share && largest <= allowed.cluster;
        std::printf("%-20s %8.2f %8.2f %10d %10d %s\n", name, share, allowed.share, largest, allowed.cluster,
                    ok ? "ok" : "FAIL");
        for(size_t i = 0; i < cl.size() && i < 6; i++)
            std::printf("    cluster %4d px at %d,%d-%d,%d\n", cl[i].count, cl[i].x1, cl[i].y1, cl[i].x2, cl[i].y2);
        if(!ok) failures++;
    }
    std::printf("PNGs (ours, reference, difference): %s/*.{ours,ref,diff}.png\n", out_dir.c_str());
    return failures ? 1 : 0;
}

struct Section {
    std::string title;
    std::vector<std::string> lines;
};

// Lines before the first title go to a "(start)" section, which exists even when empty, so both
// logs have one to compare.
std::vector<Section> sections_of(const std::string & text)
{
    std::vector<Section> out(1);
    out[0].title = "(start)";
    std::istringstream in(text);
    std::string line;
    while(std::getline(in, line)) {
        // Searching backwards from position 0 can only match at the start of the line, which makes
        // this a prefix test. The space is part of it: "==x" is an ordinary line.
        if(line.rfind("== ", 0) == 0) {
            out.push_back(Section());
            out.back().title = line.substr(3);
            continue;
        }
        out.back().lines.push_back(line);
    }
    return out;
}

/* Lines of a and b not in their longest common subsequence, as a diff. */
int diff_lines(const std::vector<std::string> & a, const std::vector<std::string> & b, std::string & report)
{
    size_t n = a.size(), m = b.size();
    // l[i][j] is the length of the longest common subsequence of a from i on and b from j on. The
    // extra row and column of zeros stand for an exhausted list, and filling from the end lets the
    // walk below go forwards.
    std::vector<std::vector<int>> l(n + 1, std::vector<int>(m + 1, 0));
    for(size_t i = n; i-- > 0;)
        for(size_t j = m; j-- > 0;) l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    size_t i = 0, j = 0;
    int removed = 0, added = 0;
    // Equal lines are kept; otherwise the walk drops the line whose loss keeps the longer common
    // rest, with ties going to the added line. Once one list is used up, the other's remaining
    // lines are all added or removed.
    while(i < n || j < m) {
        if(i < n && j < m && a[i] == b[j]) {
            report += "   " + a[i] + "\n";
            i++;
            j++;
        }
        else if(j < m && (i == n || l[i][j + 1] >= l[i + 1][j])) {
            report += " + " + b[j++] + "\n";
            added++;
        }
        else {
            report += " - " + a[i++] + "\n";
            removed++;
        }
    }
    // A changed line shows as one added and one removed but counts once: {x, y} against {x, z}
    // gives 1. Three removed and one added give 3.
    return std::max(removed, added);
}

int check_events(const std::string & exe, const std::string & ref_log, const std::string & out_dir,
                 const Tolerances & tol)
{
    std::string ours;
    if(!run_in(out_dir, "'" + exe + "'", &ours)) {
        std::printf("FAIL: %s did not finish\n", exe.c_str());
        return 1;
    }
    std::ifstream rf(ref_log);
    if(!rf) {
        std::printf("FAIL: no reference log %s\n", ref_log.c_str());
        return 1;
    }
    std::stringstream ref;
    ref << rf.rdbuf();
    std::ofstream(out_dir + "/events.ours.txt") << ours;
    std::vector<Section> rs = sections_of(ref.str()), os = sections_of(ours);
    std::string full_report;
    int failures = 0;
    std::printf("%4s %4s  section\n", "diff", "max");
    // Sections are matched by title, not by position, so a missing one does not shift the
    // comparison of those after it. If our output repeats a title, its last section is used.
    for(const Section & r : rs) {
        const Section * o = nullptr;
        for(const Section & s : os)
            if(s.title == r.title) o = &s;
        std::string report;
        // The extra 1 keeps the count above zero even for an empty section. A missing section
        // fails whatever its allowance, since ok also needs o.
        int d = o ? diff_lines(r.lines, o->lines, report) : static_cast<int>(r.lines.size()) + 1;
        auto it = tol.sections.find(r.title);
        int allowed = it == tol.sections.end() ? 0 : it->second;
        bool ok = o && d <= allowed;
        std::printf("%4d %4d  %s%s\n", d, allowed, r.title.c_str(), o ? (ok ? "" : "  FAIL") : "  FAIL: missing");
        // The file gets each section with a difference, allowed or not, while the console shows
        // the lines of failing ones only.
        if(d > 0) full_report += "== " + r.title + "\n" + report;
        if(!ok) {
            failures++;
            std::fputs(report.c_str(), stdout);
        }
    }
    // The other direction: a section only our output has fails too, and no tolerance line can
    // allow it.
    for(const Section & s : os) {
        bool known = false;
        for(const Section & r : rs) known |= r.title == s.title;
        if(!known) {
            std::printf("     FAIL: section not in the reference: %s\n", s.title.c_str());
            failures++;
        }
    }
    std::ofstream(out_dir + "/events.diff.txt") << full_report;
    // A picture for people to look at: it is converted when the run left such a frame, and its
    // absence is not a failure.
    Image btnm;
    if(read_raw565(out_dir + "/events_btnm_final.raw", btnm)) write_png(out_dir + "/events_btnm_final.png", btnm);
    std::printf("log: %s/events.ours.txt, differences: %s/events.diff.txt\n", out_dir.c_str(), out_dir.c_str());
    return failures ? 1 : 0;
}

// Exit code 2 stands for a wrong call or unreadable tolerances, 1 for a failed comparison or run.
int usage()
{
    std::fprintf(stderr, "usage: fidelity_check scenes|events EXE REFERENCE OUT_DIR TOLERANCES\n");
    return 2;
}
} // namespace

int main(int argc, char ** argv)
{
    if(argc != 6) return usage();
    std::string mode = argv[1], exe = argv[2], ref = argv[3], out = argv[4];
    // A directory left by an earlier run is reused. mkdir makes only the last level, so the parent
    // must exist.
    if(mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "fidelity_check: %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    Tolerances tol;
    // Read before either program is started, so a bad tolerance file ends the run at once.
    if(!read_tolerances(argv[5], tol)) {
        std::fprintf(stderr, "fidelity_check: cannot read %s\n", argv[5]);
        return 2;
    }
    if(mode == "scenes") return check_scenes(exe, ref, out, tol);
    if(mode == "events") return check_events(exe, ref, out, tol);
    return usage();
}
