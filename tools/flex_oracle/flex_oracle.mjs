// Expected flex layouts from the yoga-layout engine, for the flex tests.
// Run: cd tools/flex_oracle && npm install && node flex_oracle.mjs > ../../tests/qex/scene/flex_yoga_oracle.inc
//
// Cases are drawn at random (fixed seed) over row and column, reversed
// directions, wrapping, grow, shrink, basis, min and max, gaps, padding,
// justify, align-items, align-self and align-content. Yoga lays them out in
// exact arithmetic (no pixel rounding); a case is kept only where our integer
// engine must agree with it:
//  - every coordinate yoga finds is a whole number (so truncation loses nothing),
//  - no item overflows its line unless justify is start (we never shift
//    overflowing items by justify),
//  - min never exceeds a given max (we let max win, CSS lets min win),
//  - lines that overflow the cross space are not shifted by align-content
//    other than start (we never distribute negative free cross space),
//  - no baseline alignment and no reversed wrapping (we stack reversed lines
//    differently), and no item of main size 0 in a wrapping container.
// Three limits of yoga itself keep further cases out: a wrapping container
// with a single line ignores align-content there (CSS applies it, as we do);
// an item shrinking exactly onto its min keeps its basis there; and stretched
// items also take the space that align-content puts between lines.
// Stretched items carry their cross size as a minimum in yoga, so that they
// stretch there as they do here and still count towards their line's cross.
import Yoga, { Align, Edge, FlexDirection, Gutter, Justify, Wrap, Direction } from 'yoga-layout';

let seed = 0x1f2e3d4c;
function rnd() {  // mulberry32
  seed = (seed + 0x6d2b79f5) | 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const gcd = (a, b) => (b ? gcd(b, a % b) : a);
const lcm = (a, b) => (a / gcd(a, b)) * b;
const pick = (lo, hi) => lo + Math.floor(rnd() * (hi - lo + 1));
const chance = (p) => rnd() < p;

const DIRS = [FlexDirection.Row, FlexDirection.RowReverse, FlexDirection.Column, FlexDirection.ColumnReverse];
const JUSTIFY = [Justify.FlexStart, Justify.FlexEnd, Justify.Center, Justify.SpaceBetween, Justify.SpaceAround,
                 Justify.SpaceEvenly];
const ALIGN = [Align.Auto, Align.FlexStart, Align.FlexEnd, Align.Center, Align.Stretch];
const CONTENT = [Align.FlexStart, Align.FlexEnd, Align.Center, Align.Stretch, Align.SpaceBetween, Align.SpaceAround,
                 Align.SpaceEvenly];
const FEATURES = ['grow', 'shrink', 'basis', 'minmax', 'gaps', 'justify', 'align', 'wrap', 'content', 'mixed',
                  'weights'];

function makeCase(feature) {
  const c = {
    feature,
    dir: pick(0, 3), justify: 0, alignItems: 4, alignContent: 3, wrap: 0,
    gapMain: 0, gapCross: 0, pad: [0, 0, 0, 0], items: [],
  };
  const row = c.dir < 2;
  const n = feature === 'content' || feature === 'wrap' ? pick(3, 6) : pick(1, 6);
  const ten = () => 10 * pick(1, 12);
  for (let i = 0; i < n; i++) {
    c.items.push({ main: ten(), cross: 10 * pick(1, 6), grow: 0, shrink: 1, min: 0, max: 0, align: 0 });
  }
  const f = (name) => feature === name || (feature === 'mixed' && chance(0.5));
  if (f('grow')) for (const it of c.items) it.grow = pick(0, 3);
  if (f('shrink')) for (const it of c.items) it.shrink = pick(0, 3);
  if (f('basis')) for (const it of c.items) if (chance(0.4)) it.main = 0;
  // Weighted items as the element layer makes them: basis 0, a weight, and
  // a minimum from their content that may exceed the basis.
  if (feature === 'weights') {
    for (const it of c.items) {
      if (chance(0.7)) { it.main = 0; it.grow = pick(1, 3); }
      if (chance(0.6)) it.min = 10 * pick(1, 15);
    }
  }
  if (f('minmax')) {
    for (const it of c.items) {
      if (chance(0.5)) it.min = 10 * pick(1, 10);
      if (chance(0.5)) it.max = 10 * pick(1, 12);
      if (it.max > 0 && it.min > it.max) it.min = it.max;
      if (chance(0.5)) it.grow = pick(0, 2);
    }
  }
  if (f('gaps')) { c.gapMain = pick(0, 4) * 5; c.gapCross = pick(0, 4) * 5; }
  if (f('justify')) c.justify = pick(0, 5);
  if (f('align')) {
    c.alignItems = pick(1, 4);
    for (const it of c.items) if (chance(0.4)) it.align = pick(1, 4);
  }
  if (f('wrap') || feature === 'content') {
    c.wrap = 1;
    for (const it of c.items) if (it.main === 0) it.main = 10;
  }
  if (feature === 'content' || (c.wrap && f('content'))) c.alignContent = pick(0, 6);
  if (chance(0.4)) c.pad = [pick(0, 3) * 5, pick(0, 3) * 5, pick(0, 3) * 5, pick(0, 3) * 5];
  const sumMain = c.items.reduce((s, it) => s + it.main, 0);
  const maxCross = Math.max(...c.items.map((it) => it.cross));
  let mainLen = Math.max(20, sumMain + pick(-80, 120));
  let crossLen = c.wrap ? 10 * pick(4, 30) : maxCross + 10 * pick(0, 10);
  // Justify and align-content cases get free space that their shares divide
  // exactly, so that they survive the whole-number filter below.
  if (feature === 'justify' && !c.wrap) {
    const gaps = c.gapMain * (n - 1);
    mainLen = sumMain + gaps + lcm(lcm(2 * n, Math.max(n - 1, 1)), n + 1) * pick(1, 2);
  }
  if (c.wrap) {  // room for about half the items, so that lines form
    const longest = Math.max(...c.items.map((it) => it.main));
    mainLen = Math.max(longest, 10 * Math.round((sumMain * pick(3, 7)) / 100));
  }
  if (feature === 'content') {
    if (chance(0.7)) c.alignItems = pick(1, 3);
    const lines = breakLines(c, mainLen);
    const l = lines.length;
    const used = lines.reduce((s, line) => s + line.cross, 0) + c.gapCross * (l - 1);
    crossLen = used + lcm(lcm(2 * l, Math.max(l - 1, 1)), l + 1) * pick(0, 2);
  }
  const padMain = row ? c.pad[0] + c.pad[2] : c.pad[1] + c.pad[3];
  const padCross = row ? c.pad[1] + c.pad[3] : c.pad[0] + c.pad[2];
  c.width = row ? mainLen + padMain : crossLen + padCross;
  c.height = row ? crossLen + padCross : mainLen + padMain;
  return c;
}

function layout(c) {
  const config = Yoga.Config.create();
  config.setPointScaleFactor(0);
  const root = Yoga.Node.create(config);
  const row = c.dir < 2;
  root.setFlexDirection(DIRS[c.dir]);
  root.setJustifyContent(JUSTIFY[c.justify]);
  root.setAlignItems(ALIGN[c.alignItems]);
  root.setAlignContent(CONTENT[c.alignContent]);
  root.setFlexWrap(c.wrap ? Wrap.Wrap : Wrap.NoWrap);
  root.setGap(row ? Gutter.Column : Gutter.Row, c.gapMain);
  root.setGap(row ? Gutter.Row : Gutter.Column, c.gapCross);
  root.setPadding(Edge.Left, c.pad[0]);
  root.setPadding(Edge.Top, c.pad[1]);
  root.setPadding(Edge.Right, c.pad[2]);
  root.setPadding(Edge.Bottom, c.pad[3]);
  root.setWidth(c.width);
  root.setHeight(c.height);
  c.items.forEach((it, i) => {
    const node = Yoga.Node.create(config);
    node.setFlexBasis(it.main);
    node.setFlexGrow(it.grow);
    node.setFlexShrink(it.shrink);
    if (it.min > 0) row ? node.setMinWidth(it.min) : node.setMinHeight(it.min);
    if (it.max > 0) row ? node.setMaxWidth(it.max) : node.setMaxHeight(it.max);
    node.setAlignSelf(ALIGN[it.align]);
    const stretch = (it.align || c.alignItems) === 4;
    if (stretch) row ? node.setMinHeight(it.cross) : node.setMinWidth(it.cross);
    else row ? node.setHeight(it.cross) : node.setWidth(it.cross);
    root.insertChild(node, i);
  });
  root.calculateLayout(c.width, c.height, Direction.LTR);
  const rects = [];
  for (let i = 0; i < c.items.length; i++) {
    const l = root.getChild(i).getComputedLayout();
    rects.push([l.left, l.top, l.width, l.height]);
  }
  root.freeRecursive();
  return rects;
}

const clampMain = (it, v) => {
  if (v < it.min) v = it.min;
  if (it.max > 0 && v > it.max) v = it.max;
  return Math.max(v, 0);
};

// Our line breaking: an item starts a new line when the current line is not
// empty and the item (with its gap) does not fit.
function breakLines(c, available) {
  const lines = [];
  let current = 0;
  c.items.forEach((it) => {
    const m = clampMain(it, it.main);
    const sum = current + m + (current > 0 ? c.gapMain : 0);
    if (lines.length === 0 || (current > 0 && sum > available)) {
      lines.push({ cross: it.cross, count: 1, main: m });
      current = m;
    } else {
      const line = lines[lines.length - 1];
      line.cross = Math.max(line.cross, it.cross);
      line.count++;
      line.main += m;
      current = sum;
    }
  });
  return lines;
}

function agrees(c, rects) {
  if (!rects.flat().every((v) => Number.isInteger(v))) return false;
  const row = c.dir < 2;
  const available = row ? c.width - c.pad[0] - c.pad[2] : c.height - c.pad[1] - c.pad[3];
  const crossSpace = row ? c.height - c.pad[1] - c.pad[3] : c.width - c.pad[0] - c.pad[2];
  if (c.wrap) {
    const lines = breakLines(c, available);
    const freeCross = crossSpace - lines.reduce((s, l) => s + l.cross, 0) - c.gapCross * (lines.length - 1);
    if (c.alignContent !== 0 && (lines.length === 1 || freeCross < 0)) return false;
    const stretched = c.items.some((it) => (it.align || c.alignItems) === 4);
    if (c.alignContent >= 4 && stretched) return false;
  } else {
    const used = c.items.reduce((s, it) => s + clampMain(it, it.main), 0) + c.gapMain * (c.items.length - 1);
    const mains = rects.map(([x, y, w, h]) => (row ? w : h));
    const shrinkable = c.items.some((it, i) => it.shrink > 0 && mains[i] > it.min && mains[i] === it.main);
    if (used > available && shrinkable) return false;
  }
  if (c.justify === 0) return true;
  const start = row ? c.pad[0] : c.pad[1];
  const end = row ? c.width - c.pad[2] : c.height - c.pad[3];
  return rects.every(([x, y, w, h]) => (row ? x >= start && x + w <= end : y >= start && y + h <= end));
}

const want = Number(process.argv[2] || 300);
const out = [];
let tries = 0;
while (out.length < want && tries < want * 50) {
  const c = makeCase(FEATURES[tries % FEATURES.length]);
  tries++;
  const rects = layout(c);
  if (agrees(c, rects)) out.push([c, rects]);
}

const pkg = JSON.parse(await (await import('node:fs/promises')).readFile(
  new URL('./node_modules/yoga-layout/package.json', import.meta.url)));
console.log(`// Generated by tools/flex_oracle/flex_oracle.mjs with yoga-layout ${pkg.version}. Do not edit.`);
console.log('// { feature, direction, justify, align_items, align_content, wrap, gap_main, gap_cross,');
console.log('//   {padding l, t, r, b}, width, height, item count,');
console.log('//   {{main, cross, grow, shrink, min, max, align_self, x, y, w, h}, ...} }');
for (const [c, rects] of out) {
  const items = c.items.map((it, i) =>
    `{${it.main}, ${it.cross}, ${it.grow}, ${it.shrink}, ${it.min}, ${it.max}, ${it.align}, ${rects[i].join(', ')}}`);
  console.log(`{"${c.feature}", ${c.dir}, ${c.justify}, ${c.alignItems}, ${c.alignContent}, ${c.wrap}, ` +
              `${c.gapMain}, ${c.gapCross}, {${c.pad.join(', ')}}, ${c.width}, ${c.height}, ${c.items.length}, ` +
              `{${items.join(', ')}}},`);
}
