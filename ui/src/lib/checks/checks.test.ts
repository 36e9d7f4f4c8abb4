import { describe, expect, test } from "vitest";
import { parse } from "dotenv";
import { checkFile, countedProblems, worstProblem, type CheckContext, type FileProblem, type FixId } from "@/lib/checks/checks";
import { applyFix } from "@/lib/checks/fixes";
import { textLines, joinLines } from "@/lib/lineModel";
import { readLines, valueMap, type LoaderId } from "@/lib/reading/reading";

const PLAIN: CheckContext = { example: false, tracked: false };

/** A problem in a line of its own: "severity check line key (details)". Lines are 1-based here, as the page shows them. */
function said(problem: FileProblem): string {
  const details = [
    problem.loader,
    problem.reason,
    problem.loaders?.join("+"),
    problem.count,
    problem.lastLine === undefined ? undefined : problem.lastLine + 1,
    problem.name,
    problem.kind,
    problem.fix ? `fix:${problem.fix}` : undefined,
  ].filter((part) => part !== undefined);
  return `${problem.severity} ${problem.check} ${problem.line + 1}${problem.key ? ` ${problem.key}` : ""}${details.length ? ` (${details.join(", ")})` : ""}`;
}

function problemsOf(text: string, loader: LoaderId = "node", context = PLAIN, withStyle = false): string[] {
  return checkFile(textLines(text), loader, context)
    .filter((problem) => withStyle || problem.severity !== "style")
    .map(said);
}

describe("checks", () => {
  // Text, loader, what is said (style aside).
  const cases: [string, string, LoaderId, string[]][] = [
    [
      "valid quoting, inline comments and defaults raise nothing",
      "# db\nA=\"foo bar\"\nB='x#y'\nC=plain # note\nexport D=1\nE=${A:-fallback}\nF=\"${A}/x\"\nG=\n",
      "node",
      [],
    ],
    [
      "a value loaders read differently, with the quoting that makes them agree",
      "A=foo#bar\n",
      "node",
      ["warning loadersDiffer 1 A (python+go+compose, fix:quoteValue)"],
    ],
    ["the chosen loader decides whose value is the odd one", "A=foo#bar\n", "python", ["warning loadersDiffer 1 A (node, fix:quoteValue)"]],
    [
      "a key set twice names the last line",
      "A=1\nB=2\nA=3\n",
      "node",
      ["warning duplicate 1 A (2, 3, fix:keepLast)"],
    ],
    [
      "quotes a refusing loader cannot read: both refusals, the chosen one first",
      'A="foo"bar\n',
      "go",
      ["error refused 1 (go, textAfterQuote)"],
    ],
    [
      "a byte order mark",
      "\ufeffA=1\n",
      "node",
      ["error refused 1 (go, byteOrderMark, fix:removeByteOrderMark)", "warning loadersDiffer 1 A (python)"],
    ],
    [
      "references: unset above, defaults and names the system sets are fine, unclosed, commands",
      "URL=http://${HOST}:${PORT:-80}/$HOME\nHOST=x\nB=${OPEN\nC=$(whoami)\nD='${NOPE}'\n",
      "python",
      [
        "error refused 3 (compose, notAnAssignment)",
        "warning unsetReference 1 URL (HOST)",
        "warning unclosedReference 3 B",
        "warning command 4 C",
      ],
    ],
  ];
  test.each(cases)("%s", (_name, text, loader, expected) => {
    expect(problemsOf(text, loader)).toEqual(expected);
  });

  test("references follow the loader: plain Node expands nothing, Node with dotenv-expand sees the whole file, Python only braces", () => {
    const text = "URL=http://${HOST}/$PORT\nHOST=x\n";
    const unset = (loader: LoaderId, context = PLAIN) => problemsOf(text, loader, context).filter((line) => line.includes("unsetReference"));
    expect(unset("node")).toEqual([]);
    expect(unset("node", { ...PLAIN, nodeExpands: true })).toEqual(["warning unsetReference 1 URL (PORT)"]);
    expect(unset("python")).toEqual(["warning unsetReference 1 URL (HOST)"]);
    expect(unset("shell")).toEqual(["warning unsetReference 1 URL (HOST)", "warning unsetReference 1 URL (PORT)"]);
  });

  test("a bare key is a warning where loaders skip it and an error where one refuses the file, said once per line", () => {
    expect(problemsOf("A=1\nTOKEN\n", "node")).toEqual(["error refused 2 (go, noEquals, fix:addEquals)"]);
    expect(problemsOf("A=1\nTOKEN\nB\n", "node", PLAIN).filter((line) => line.includes("noEquals"))).toEqual([
      "error refused 2 (go, noEquals, fix:addEquals)",
      "warning noEquals 3 B (fix:addEquals)",
    ]);
  });

  test("style, in a group of its own", () => {
    const text = "api_key=1\nA = 2\nB=3  \n\n\n# end";
    expect(problemsOf(text, "node", PLAIN, true).filter((line) => line.startsWith("style"))).toEqual([
      "style lowerCaseKey 1 api_key",
      "style blanksAroundEquals 2 A",
      "style trailingBlanks 3 (fix:trimTrailingBlanks)",
      "style blankLines 5",
      "style noFinalLineFeed 6",
    ]);
    // Blanks inside a quoted value over several lines are the value's, not trailing blanks.
    expect(problemsOf('K="a  \nb  "\n', "node", PLAIN, true).filter((line) => line.startsWith("style"))).toEqual([]);
  });

  test("errors, warnings and secrets count, style does not; the worst is an error, else a warning", () => {
    const problems = checkFile(textLines("A=foo#bar\nB=1\nB=2\nb=1"), "node", PLAIN);
    expect(countedProblems(problems)).toBe(1 + 1);
    expect(worstProblem(problems)).toBe("warning");
    const secret = checkFile(textLines("GITHUB_TOKEN=ghp_aB3dE5gH7jK9mN1pQ3sT5vW7yZ9bC1dE3fG5\nb=1\n"), "node", { example: true, tracked: false });
    expect(secret.map((problem) => problem.severity)).toEqual(["secret", "style"]);
    expect([countedProblems(secret), worstProblem(secret)]).toEqual([1, "warning"]);
    const refused = checkFile(textLines("A=1\nTOKEN\n"), "node", PLAIN);
    expect([countedProblems(refused), worstProblem(refused)]).toEqual([1, "error"]);
    expect(worstProblem(checkFile(textLines("a=1\n"), "node", PLAIN))).toBeNull();
  });
});

describe("secrets where they leak", () => {
  const token = `ghp_${"aB3dE5gH7jK9mN1pQ3sT5vW7yZ9bC1dE3fG5"}`;
  test("an example file and a tracked file say so; placeholders never", () => {
    const text = `GITHUB_TOKEN=${token}\nAPI_KEY=\nPASSWORD=changeme\n`;
    expect(problemsOf(text, "node", { example: true, tracked: false })).toEqual([
      "secret secretInExample 1 GITHUB_TOKEN (githubToken, fix:usePlaceholder)",
    ]);
    expect(problemsOf(text, "node", { example: false, tracked: true })).toEqual(["secret secretTracked 1 GITHUB_TOKEN (githubToken)"]);
    expect(problemsOf(text, "node", PLAIN)).toEqual([]);
  });
});

describe("fixes", () => {
  function fixed(text: string, fix: FixId, loader: LoaderId = "node", context = PLAIN): string {
    const lines = textLines(text);
    const problem = checkFile(lines, loader, context).find((candidate) => candidate.fix === fix || candidate.moreFixes?.includes(fix) || fix === "fixAllStyle");
    if (!problem) throw new Error(`no problem with the fix ${fix}`);
    const result = applyFix(fix, problem, lines, loader);
    if (!result) throw new Error(`${fix} was not made`);
    return joinLines(result);
  }

  test.each([
    ["quoteValue", "A=foo#bar # note\n", 'A="foo#bar" # note\n'],
    ["quoteValue", "export A = it's#1\n", "export A = \"it's#1\"\n"],
    ["keepLast", "A=1\nB=2\nA=\"x\ny\"\nA=3\n", "B=2\nA=3\n"],
    ["addEquals", "A=1\n  export TOKEN  # later\n", "A=1\n  export TOKEN=  # later\n"],
    ["commentOut", "A=1\nnot an assignment\n", "A=1\n# not an assignment\n"],
    ["removeLine", "A=1\nnot an assignment\nB=2\n", "A=1\nB=2\n"],
    ["removeByteOrderMark", "\ufeffA=1\n", "A=1\n"],
    ["trimTrailingBlanks", "A=1  \n", "A=1\n"],
  ] as [FixId, string, string][])("%s: %j becomes %j", (fix, text, expected) => {
    const result = fixed(text, fix);
    expect(result).toBe(expected);
    // The fix leaves no problem of its kind behind.
    expect(checkFile(textLines(result), "node", PLAIN).filter((problem) => problem.fix === fix)).toEqual([]);
  });

  test.each([
    ["one word", "A=1\nTOKEN\n", ["addEquals", "commentOut", "removeLine"]],
    ["one word with export and a comment", "A=1\nexport TOKEN # later\n", ["addEquals", "commentOut", "removeLine"]],
    ["several words", "A=1\nnot an assignment\n", ["commentOut", "removeLine"]],
  ])("a line without \"=\", %s: offers %j", (_name, text, offered) => {
    const problem = checkFile(textLines(text), "node", PLAIN).find((candidate) => candidate.line === 1 && candidate.fix !== undefined)!;
    expect([problem.fix, ...(problem.moreFixes ?? [])]).toEqual(offered);
  });

  test("quoting makes every loader, the real dotenv among them, read the text written after \"=\"", () => {
    const result = fixed("A=p#ss word\nB=ok\n", "quoteValue");
    expect(parse(result)).toEqual({ A: "p#ss word", B: "ok" });
    for (const loader of ["node", "python", "go", "compose"] as const) {
      expect(valueMap(readLines(textLines(result), loader)).get("A")).toBe("p#ss word");
    }
  });

  test("a placeholder replaces a secret in an example file", () => {
    const text = "AWS_ACCESS_KEY_ID=AKIAQ3EGUWZ7XKJ4MNRT\n";
    expect(fixed(text, "usePlaceholder", "node", { example: true, tracked: false })).toBe("AWS_ACCESS_KEY_ID=replace-with-aws-access-key-id\n");
  });

  test("fixing all style keeps every value every loader reads", () => {
    const text = "A = 1  \nB =  \"x  \"\n\n\n\nC=\"multi  \nline\"\n# end  ";
    const result = fixed(text, "fixAllStyle");
    expect(result).toBe('A=1\nB="x  "\n\nC="multi  \nline"\n# end\n');
    for (const loader of ["node", "python", "go", "compose"] as const) {
      expect(valueMap(readLines(textLines(result), loader))).toEqual(valueMap(readLines(textLines(text), loader)));
    }
  });
});
