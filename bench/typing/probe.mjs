// The keystroke probe both typing benches put into the page: a capturing
// keydown listener notes performance.now(); two rounds of microtasks after
// the input event has reached the document (after the page's own listeners,
// which sit below it) a probe forces style and layout and notes the time
// ("to layout"), and the next animation frame is noted too ("to frame").
// `onKeydown` is more script run in the keydown listener, with `event`,
// `probe` and `finish` in scope (for a keystroke that is not an input).
export function keystrokeProbe(onKeydown = "") {
  return `
if (!window.__typing) {
  const probe = (window.__typing = { toLayout: [], toFrame: [], t0: null });
  const finish = () => {
    if (probe.t0 === null) return;
    const t0 = probe.t0;
    probe.t0 = null;
    document.body.getBoundingClientRect();
    probe.toLayout.push(performance.now() - t0);
    requestAnimationFrame(() => probe.toFrame.push(performance.now() - t0));
  };
  document.addEventListener('keydown', (event) => {
    probe.t0 = performance.now();
    ${onKeydown}
  }, true);
  document.addEventListener('input', () => queueMicrotask(() => queueMicrotask(finish)));
}
window.__typing.toLayout.length = 0;
window.__typing.toFrame.length = 0;
`;
}
