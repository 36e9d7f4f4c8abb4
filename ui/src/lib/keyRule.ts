/** Whether every loader reads `key` as a key: letters, digits and "_", not starting with a digit. */
export function isValidKey(key: string): boolean {
  return /^[A-Za-z_][A-Za-z0-9_]*$/.test(key);
}
