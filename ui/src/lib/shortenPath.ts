/**
 * A path made to fit `maxChars` by leaving out folders in its middle
 * (`/home/me/…/code`): its first folder and its last name stay, then as many
 * folders from either end as fit. A path that fits is returned whole; a last
 * name that alone is too long is cut at its start.
 */
export function shortenMiddle(path: string, maxChars: number): string {
  if (path.length <= maxChars) return path;
  const parts = path.split("/");
  const last = parts.length - 1;
  let head = parts[0] === "" ? 2 : 1;
  let tail = last;
  const joined = () => `${parts.slice(0, head).join("/")}/…/${parts.slice(tail).join("/")}`;
  if (head > tail || joined().length > maxChars) {
    const name = parts[last]!;
    return name.length + 1 >= maxChars ? `…${name.slice(name.length - maxChars + 1)}` : `…/${name}`;
  }
  // Folders are taken back from the end first, then from the start.
  for (;;) {
    const before = { head, tail };
    if (tail - 1 > head) {
      tail -= 1;
      if (joined().length > maxChars) tail += 1;
    }
    if (tail > head + 1) {
      head += 1;
      if (joined().length > maxChars) head -= 1;
    }
    if (tail <= head) return path;
    if (before.head === head && before.tail === tail) return joined();
  }
}
