#ifndef UI_DOC_MESH_H
#define UI_DOC_MESH_H

#include <vector>

#include "ui/doc/types.h"

namespace doc {

// Vertices and triangle indices on their way to the render interface.
struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<int> indices;

  bool empty() const { return indices.empty(); }
  void clear() {
    vertices.clear();
    indices.clear();
  }
};

// Appends an axis-aligned rectangle as two triangles, corners in the order
// top-left, top-right, bottom-right, bottom-left. Texture coordinates run
// from uv.p0 to uv.p1.
void AddRectangle(Mesh& mesh, Rectanglef rect, ColourbPremultiplied colour, Rectanglef uv = {});

// Appends the four border sides of a border box at origin with the given
// size. Widths and colours are in the order top, right, bottom, left; top and
// bottom span the full width, left and right fill between them. Sides with
// no width or a transparent colour add nothing.
void AddBorders(Mesh& mesh, Vector2f origin, Vector2f size, const float widths[4],
                const ColourbPremultiplied colours[4]);

// Appends to out the untextured rectangles of a mesh made by AddRectangle,
// each cut to the area; the parts outside it are left out.
void ClipRectangles(const Mesh& mesh, Rectanglef area, Mesh& out);

}  // namespace doc

#endif
