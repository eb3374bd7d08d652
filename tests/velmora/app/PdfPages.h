// A printed PDF file read back: its page objects and media boxes, and its pages rendered in grey
// by poppler's pdftoppm, as a reader would see them.
#pragma once

#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace pdf_pages {

// Page objects and media boxes of a PDF file.
inline std::pair<int, std::vector<std::pair<double, double>>> Pages(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), {});
  const std::regex page(R"(/Type\s*/Page[^s])");
  const int count = int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
  std::vector<std::pair<double, double>> sizes;
  const std::regex box(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator(); ++it)
    sizes.emplace_back(std::stod((*it)[3]) - std::stod((*it)[1]), std::stod((*it)[4]) - std::stod((*it)[2]));
  return {count, sizes};
}

// One page in grey, 0 black to 255 white.
struct GreyPage {
  int width = 0, height = 0;
  std::vector<unsigned char> px;
  unsigned char At(int x, int y) const { return px[size_t(y) * width + x]; }
  // Bounding box of the pixels darker than the paper, in pixels; empty when there are none.
  QRect Ink() const {
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) < 230) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
  }
  // Of the dark pixels (below 128), the share whose eight neighbours are dark too: about a third
  // for lines three pixels wide, next to nothing for hairlines.
  double SolidShare() const {
    long dark = 0, solid = 0;
    for (int y = 1; y + 1 < height; ++y)
      for (int x = 1; x + 1 < width; ++x) {
        if (At(x, y) >= 128) continue;
        ++dark;
        bool all = true;
        for (int dy = -1; dy <= 1 && all; ++dy)
          for (int dx = -1; dx <= 1 && all; ++dx) all = At(x + dx, y + dy) < 128;
        if (all) ++solid;
      }
    return dark ? double(solid) / double(dark) : 0.0;
  }
};

// The pages rendered at `dpi` (empty when pdftoppm fails).
inline std::vector<GreyPage> Render(const std::filesystem::path& pdf, int dpi) {
  namespace fs = std::filesystem;
  const fs::path prefix = pdf.parent_path() / (pdf.stem().string() + "-page");
  const std::string cmd =
      "pdftoppm -gray -r " + std::to_string(dpi) + " '" + pdf.string() + "' '" + prefix.string() + "'";
  std::vector<GreyPage> pages;
  if (std::system(cmd.c_str()) != 0) return pages;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(pdf.parent_path()))
    if (e.path().filename().string().rfind(prefix.filename().string(), 0) == 0) files.push_back(e.path());
  std::sort(files.begin(), files.end());  // pdftoppm pads the page numbers to one width
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string magic;
    GreyPage g;
    int maxv = 0;
    in >> magic >> g.width >> g.height >> maxv;
    in.get();
    if (magic != "P5" || g.width <= 0 || g.height <= 0 || maxv != 255) return {};
    g.px.resize(size_t(g.width) * g.height);
    in.read(reinterpret_cast<char*>(g.px.data()), std::streamsize(g.px.size()));
    pages.push_back(std::move(g));
  }
  return pages;
}

}  // namespace pdf_pages
