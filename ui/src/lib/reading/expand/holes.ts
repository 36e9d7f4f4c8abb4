// References whose value the page cannot know: a name that no file read sets
// takes its value from the environment the program runs in, which the page
// never looks at. While a loader's own expansion runs, such a reference is
// stood in for by a hole, a few private-use characters that no loader's
// pattern takes for a reference, so that the loader's steps run unchanged
// around it; at the end each hole is put back as the reference was written.

const OPEN = "\uE000";
const CLOSE = "\uE001";
const DIGIT = 0xe100;
const BASE = 0x1000;
const HOLE = /\uE000([\uE100-\uF0FF]+)\uE001/g;

/** What a loader makes of a value, references it cannot resolve left as written. */
export interface ExpandedValue {
  value: string;
  /** Names the value takes from the environment the program runs in, in order of first use. */
  outside: string[];
}

export class Holes {
  private readonly texts: string[] = [];
  private readonly names: string[][] = [];

  /** A stand-in for the reference `text`, whose value depends on `names` from outside. */
  hole(text: string, names: readonly string[]): string {
    const index = this.texts.length;
    this.texts.push(text);
    this.names.push([...names]);
    let digits = "";
    let rest = index;
    do {
      digits = String.fromCharCode(DIGIT + (rest % BASE)) + digits;
      rest = Math.floor(rest / BASE);
    } while (rest > 0);
    return OPEN + digits + CLOSE;
  }

  /** `value` with its holes put back as written, and the names they stand for. */
  restore(value: string): ExpandedValue {
    if (!value.includes(OPEN)) return { value, outside: [] };
    const outside = new Set<string>();
    const restored = value.replace(HOLE, (_hole, digits: string) => {
      let index = 0;
      for (const digit of digits) index = index * BASE + (digit.charCodeAt(0) - DIGIT);
      for (const name of this.names[index]!) outside.add(name);
      return this.texts[index]!;
    });
    return { value: restored, outside: [...outside] };
  }
}
