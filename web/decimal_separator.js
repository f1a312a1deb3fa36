// The decimal separator of the browser's language: "," for de-DE, "." for en-US.
export function decimalSeparator() {
  const parts = new Intl.NumberFormat().formatToParts(1.5);
  return parts.find((part) => part.type === 'decimal')?.value ?? '.';
}
