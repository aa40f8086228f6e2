// A picture drawn by Graphviz that one can move around: d3-zoom gives the
// wheel, pinch and drag; the page adds buttons and keys for zoom, "fit" and
// "1:1", and can bring a node to the middle (the state the trace is at).
//
// Graphviz's SVG has one group (the graph) sized in points; it goes inside
// a layer group that carries the zoom's transform, and the SVG itself
// fills the pane.
import { select } from "d3-selection";
import { zoom, zoomIdentity, zoomTransform } from "d3-zoom";

// A point is 4/3 of a CSS pixel: "1:1" is the size Graphviz gives.
const kNaturalScale = 4 / 3;
// The smallest scale a picture opens at: Graphviz's 14-point labels are
// then 11 pixels high, small but readable.
const kReadableScale = 11 / 14;
const kSvg = "http://www.w3.org/2000/svg";

export class Picture {
  constructor(box) {
    this.box = box;
    this.svg = null;
    this.layer = null;
    this.behaviour = zoom()
      .scaleExtent([0.01, 16])
      .extent(() => [
        [0, 0],
        [this.box.clientWidth, this.box.clientHeight],
      ])
      .on("zoom", (event) => {
        this.layer?.setAttribute("transform", event.transform.toString());
        if (this.svg) this.svg.dataset.transform = event.transform.toString();
      });
  }

  // Shows a new SVG from Graphviz in place of the one before.
  show(svg) {
    for (const name of ["width", "height", "viewBox"]) svg.removeAttribute(name);
    svg.setAttribute("role", "img");
    const layer = document.createElementNS(kSvg, "g");
    layer.setAttribute("class", "zoom-layer");
    layer.append(...svg.childNodes);
    svg.append(layer);
    this.box.replaceChildren(svg);
    this.svg = svg;
    this.layer = layer;
    select(svg).call(this.behaviour).on("dblclick.zoom", null);
  }

  clear() {
    this.box.replaceChildren();
    this.svg = null;
    this.layer = null;
  }

  // The zoom and pan now, to give to the next picture of the same kind.
  transform() {
    return this.svg ? zoomTransform(this.svg) : null;
  }

  set(transform) {
    if (this.svg) select(this.svg).call(this.behaviour.transform, transform);
  }

  zoomBy(factor) {
    if (this.svg) select(this.svg).call(this.behaviour.scaleBy, factor);
  }

  panBy(dx, dy) {
    if (this.svg) select(this.svg).call(this.behaviour.translateBy, dx, dy);
  }

  // The whole picture in the pane, never larger than its own size; the top
  // of a tall picture (a tree's root) stays in view.
  fit() {
    if (!this.layer) return;
    const box = this.layer.getBBox();
    const w = this.box.clientWidth;
    const h = this.box.clientHeight;
    // A hidden pane has no size: the fit waits until it is shown.
    this.unfitted = box.width === 0 || box.height === 0 || w === 0 || h === 0;
    if (this.unfitted) return;
    const k = Math.min(kNaturalScale, (0.96 * w) / box.width, (0.96 * h) / box.height);
    const x = (w - k * box.width) / 2 - k * box.x;
    const y = (h - k * box.height) / 2 - k * box.y;
    this.set(zoomIdentity.translate(x, y).scale(k));
  }

  // As wide as the pane, but never smaller than readable nor larger than
  // its own size, with its top in view: a picture wider than the pane at
  // that scale shows the part around `element` (a tree's root), and the
  // rest is a drag away.
  fitWidth(element) {
    if (!this.layer) return;
    const box = this.layer.getBBox();
    const w = this.box.clientWidth;
    const h = this.box.clientHeight;
    this.unfitted = box.width === 0 || box.height === 0 || w === 0 || h === 0;
    if (this.unfitted) return;
    const k = Math.min(kNaturalScale, Math.max(kReadableScale, (0.96 * w) / box.width));
    let x = (w - k * box.width) / 2 - k * box.x;
    if (k * box.width > w && element) {
      const b = element.getBBox();
      const toLayer = this.layer.getCTM().inverse().multiply(element.getCTM());
      const middle = new DOMPoint(b.x + b.width / 2, b.y).matrixTransform(toLayer).x;
      // The element in the middle, the picture's edges kept to the pane's.
      x = Math.min(-k * box.x, Math.max(w - k * (box.x + box.width), w / 2 - k * middle));
    }
    this.set(zoomIdentity.translate(x, 8 - k * box.y).scale(k));
  }

  // Its own size, the top left corner in view.
  oneToOne() {
    if (!this.layer) return;
    const box = this.layer.getBBox();
    const k = kNaturalScale;
    this.set(zoomIdentity.translate(8 - k * box.x, 8 - k * box.y).scale(k));
  }

  // The node whose Graphviz title is `title`, or null.
  node(title) {
    if (!this.svg) return null;
    for (const g of this.svg.querySelectorAll("g.node"))
      if (g.querySelector("title")?.textContent === title) return g;
    return null;
  }

  // Brings `element` to the middle of the pane, at a scale where it reads.
  centreOn(element) {
    if (!this.layer || !element) return;
    const b = element.getBBox();
    const toLayer = this.layer.getCTM().inverse().multiply(element.getCTM());
    const p = new DOMPoint(b.x + b.width / 2, b.y + b.height / 2).matrixTransform(toLayer);
    const k = Math.max(zoomTransform(this.svg).k, 0.75);
    const w = this.box.clientWidth;
    const h = this.box.clientHeight;
    this.set(zoomIdentity.translate(w / 2 - k * p.x, h / 2 - k * p.y).scale(k));
  }
}
