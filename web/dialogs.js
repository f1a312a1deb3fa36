// The message box and the error box: modal dialogs titled "Reihe" with one "OK".
// While one is open the form takes no input (showModal makes the rest inert).

const box = document.getElementById('messageBox');
const text = document.getElementById('messageText');
let queue = Promise.resolve();

function show(message, kind) {
  // One box at a time, in the order the run asks for them.
  queue = queue.then(
    () =>
      new Promise((closed) => {
        text.textContent = message;
        box.classList.toggle('error', kind === 'error');
        box.setAttribute('role', kind === 'error' ? 'alertdialog' : 'dialog');
        box.addEventListener('close', () => closed(), { once: true });
        box.showModal();
      }),
  );
  return queue;
}

// Resolves once every box asked for so far has been closed.
export const afterTheBoxes = () => queue;

// Resolves once the user has closed the box (OK, Enter, Space or Escape).
export const showMessage = (message) => show(message, 'message');
export const showError = (message) => show(message, 'error');
