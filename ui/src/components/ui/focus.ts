// One focus look for every control: a ring in the ring colour at half strength,
// shown only for keyboard focus so pointer clicks stay quiet.
export const focusRing =
  "outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50 focus-visible:border-ring";
