// The sentence of each problem and the name of each fix, in the page's
// language. A value never appears in a sentence: only keys, loaders and line
// numbers do, and the name a reference uses, which is taken from inside a
// value, only while values are shown.

import type { TFunction } from "i18next";
import type { FileProblem, FixId } from "@/lib/checks/checks";
import type { SecretKind } from "@/lib/checks/secrets";
import type { TranslationKey } from "@/lib/i18n";
import { loaderLabel, type ProblemReason } from "@/lib/reading/reading";

type T = TFunction | ((key: TranslationKey, values?: Record<string, unknown>) => string);

const REASONS: Record<ProblemReason, TranslationKey> = {
  textAfterQuote: "reasonTextAfterQuote",
  unclosedQuote: "reasonUnclosedQuote",
  blankInKey: "reasonBlankInKey",
  dashInKey: "reasonDashInKey",
  noEquals: "reasonNoEquals",
  byteOrderMark: "reasonByteOrderMark",
  notAnAssignment: "reasonNotAnAssignment",
};

const KINDS: Record<SecretKind, TranslationKey> = {
  awsAccessKey: "secretAwsAccessKey",
  githubToken: "secretGithubToken",
  gitlabToken: "secretGitlabToken",
  slackToken: "secretSlackToken",
  slackWebhook: "secretSlackWebhook",
  stripeKey: "secretStripeKey",
  openaiKey: "secretOpenaiKey",
  anthropicKey: "secretAnthropicKey",
  googleApiKey: "secretGoogleApiKey",
  npmToken: "secretNpmToken",
  pypiToken: "secretPypiToken",
  sendgridKey: "secretSendgridKey",
  privateKey: "secretPrivateKey",
  shopifyToken: "secretShopifyToken",
  digitaloceanToken: "secretDigitaloceanToken",
  huggingfaceToken: "secretHuggingfaceToken",
  databricksToken: "secretDatabricksToken",
  ageKey: "secretAgeKey",
  secret: "secretGeneric",
};

export const FIX_NAMES: Record<FixId, TranslationKey> = {
  quoteValue: "fixQuoteValue",
  keepLast: "fixKeepLast",
  addEquals: "fixAddEquals",
  commentOut: "fixCommentOut",
  removeLine: "fixRemoveLine",
  usePlaceholder: "fixUsePlaceholder",
  removeByteOrderMark: "fixRemoveByteOrderMark",
  trimTrailingBlanks: "fixTrimTrailingBlanks",
  fixAllStyle: "fixAllStyle",
};

/** The problem in one sentence; `valuesShown` says whether text taken from a value may appear in it. */
export function problemSentence(problem: FileProblem, t: T, language: string, valuesShown: boolean): string {
  const key = problem.key ?? "";
  switch (problem.check) {
    case "refused":
      return t("problemRefused", { loader: loaderLabel(problem.loader!), reason: t(REASONS[problem.reason!]) });
    case "loadersDiffer": {
      const names = (problem.loaders ?? []).map(loaderLabel);
      return t("problemLoadersDiffer", { key, loaders: new Intl.ListFormat(language, { type: "conjunction" }).format(names) });
    }
    case "duplicate":
      return t("problemDuplicate", { key, count: problem.count, line: (problem.lastLine ?? 0) + 1 });
    case "noEquals":
      return t("problemNoEquals", { key });
    case "unsetReference":
      return valuesShown ? t("problemUnsetReference", { key, name: problem.name }) : t("problemUnsetReferenceHidden", { key });
    case "unclosedReference":
      return t("problemUnclosedReference", { key });
    case "command":
      return t("problemCommand", { key });
    case "secretInExample":
      return t("problemSecretInExample", { key, kind: t(KINDS[problem.kind ?? "secret"]) });
    case "secretTracked":
      return t("problemSecretTracked", { key, kind: t(KINDS[problem.kind ?? "secret"]) });
    case "lowerCaseKey":
      return t("styleLowerCaseKey", { key });
    case "blanksAroundEquals":
      return t("styleBlanksAroundEquals", { key });
    case "keyStart":
      return t("styleKeyStart", { key });
    case "trailingBlanks":
      return t("styleTrailingBlanks");
    case "blankLines":
      return t("styleBlankLines");
    case "noFinalLineFeed":
      return t("styleNoFinalLineFeed");
  }
}
